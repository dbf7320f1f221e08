// IPTC blocks: runs of datasets, as a Photoshop resource or a TIFF tag holds them. To the host a dataset is a comment,
// and the values of a repeatable one are joined by IPTC_SEPARATOR.
#pragma once

#include "runtime/bytes.h"
#include "runtime/owners.h"
#include "runtime/status.h"

namespace zokap {

inline constexpr uint8_t IPTC_SEPARATOR = 0x01;

// The room that an APP13 segment has behind its identifier and the resource's header, rounded down to even.
inline constexpr size_t IPTC_MAX_BLOCK_SIZE = 65506;

// Builds the block of the table's IPTC comments, leaving out each value that is too short or too long for its dataset.
// With none left, or no table, the block stays empty. STATUS_OK, ERR_NO_MEMORY, or ERR_BAD_ARGUMENT for too large a
// block.
Status iptcBuildBlock(const CommentTable* table, HeapArray<uint8_t>& block);

// Looks for the request's comment. Answers the bytes copied or, without a buffer, the bytes there are; 0 when the
// dataset is absent; ERR_BAD_COMMENT or ERR_UNSUPPORTED when the block cannot be followed.
[[nodiscard]] int32_t iptcFindDataset(const CommentRequest& request, Bytes block);

}  // namespace zokap
