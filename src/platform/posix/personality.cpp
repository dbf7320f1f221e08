// Linked into the shared library alone: the routine that the unwinder asks what to do in each frame of the module.
//
// The module throws and catches nothing; its landing pads only run the owners' destructors while the C library unwinds
// a thread that a host's callback ended. A compiler names the C++ personality routine in every frame, but these frames
// need no more than the routine of the C runtime, which runs cleanups and nothing else, and which comes with the
// unwinder that the C library itself uses to end a thread. Taking that one keeps the C++ runtime out of the module: its
// static constructors, its thread-local data and the heap that it keeps for exceptions in flight, which an unloading
// never gave back.
//
// A catch would call into the C++ runtime from its landing pad, and the module is linked without that runtime and with
// no undefined symbols allowed, so no such frame can be built into it. Where C++ would end the process, at a call that
// was compiled as unable to unwind, this routine lets the unwinding go on: no host callback is called below one.
#include <unwind.h>

extern "C" {

// The C runtime's routine, exported by the unwinder's shared library.
_Unwind_Reason_Code __gcc_personality_v0(  // NOLINT(bugprone-reserved-identifier)
    int version, _Unwind_Action actions, _Unwind_Exception_Class exceptionClass, _Unwind_Exception* exception,
    _Unwind_Context* context);

// Hidden, and local to the module by its version script, so that a host's own C++ code keeps its own routine.
[[gnu::visibility("hidden")]] _Unwind_Reason_Code __gxx_personality_v0(  // NOLINT(bugprone-reserved-identifier)
    int version, _Unwind_Action actions, _Unwind_Exception_Class exceptionClass, _Unwind_Exception* exception,
    _Unwind_Context* context) {
  return __gcc_personality_v0(version, actions, exceptionClass, exception, context);
}

}  // extern "C"
