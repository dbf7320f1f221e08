// What a save hands the header writers when they ask: the raw stamp, or the Exif body with its thumbnail.
#pragma once

#include "codec/context.h"

namespace zokap {

// Refuses a raw stamp that the request's format could not hold, so that no file is touched in vain.
Status checkRawStamp(const SaveRequest& request);

// The segment provider of a file save.
class SaveSegments {
 public:
  explicit SaveSegments(SaveRequest& request) : request_(request) {}

  // A failure stops the codec with a code of no meaning, because the host's callbacks may refuse the thumbnail with 0,
  // which the codec would take for success.
  Status operator()(int marker, SegmentBlock& block);

  // The result of the save, given that of the coding.
  Status outcome(Status coded) const { return status_ == STATUS_OK ? coded : status_; }

 private:
  SaveRequest& request_;
  Status status_ = STATUS_OK;
};

}  // namespace zokap
