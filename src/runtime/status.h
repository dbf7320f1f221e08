// Statuses, and the two ways of passing one on.
// The codec's success is STATUS_CONTINUE. Everywhere else it is STATUS_OK, and 0 is a callback's refusal.
#pragma once

#include <zokap/filter.h>

namespace zokap {

// Holds any 32-bit value, since a callback's answer travels back unchanged: Status{answer}.
using Status = ZokapStatus;

// For a status that cannot change the outcome; say why where it is not plain.
inline void ignore(Status /*status*/) {}

}  // namespace zokap

#define ZOKAP_RETURN_UNLESS(success, ...)                                             \
  do {                                                                                \
    if (const ::zokap::Status tried = (__VA_ARGS__); tried != (success)) [[unlikely]] \
      return tried;                                                                   \
  } while (false)

// Returns the status unless it is STATUS_CONTINUE.
#define TRY(...) ZOKAP_RETURN_UNLESS(STATUS_CONTINUE, __VA_ARGS__)
// Returns the status unless it is STATUS_OK.
#define TRY_OK(...) ZOKAP_RETURN_UNLESS(STATUS_OK, __VA_ARGS__)
