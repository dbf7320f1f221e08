// A module that loads, but has only one of the two exports that strips need.

extern "C" [[gnu::visibility("default")]] void fltLoadBuffer() {}
