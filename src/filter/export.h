// What the exports that take a request have in common.
#pragma once

#include "runtime/module_calls.h"
#include "runtime/status.h"
#include "runtime/thread_record.h"

namespace zokap {

// Puts the host's I/O settings in force for this thread, then runs the worker.
template <class Request, class Worker>
int32_t runExport(Request* request, Worker worker) {
  if (!request) return ERR_BAD_ARGUMENT;
  const ModuleCall inside;
  thrAdoptHostRecord(request->hostRecord);
  return worker(*request);
}

}  // namespace zokap
