/*
 * Places a CodecContext at its own alignment inside a larger heap block, and later frees that
 * block.
 */
#include "codec/context.h"

#include <memory>

namespace zokap {

ContextPtr ctxAlloc() {
  size_t room = sizeof(CodecContext) + alignof(CodecContext) - 1;
  void* const block = memAlloc(room);
  if (!block) return nullptr;
  void* start = block;
  std::align(alignof(CodecContext), sizeof(CodecContext), start, room);
  ContextPtr ctx(std::construct_at(static_cast<CodecContext*>(start)));
  ctx->rawBlock = block;
  return ctx;
}

void ctxFree(CodecContext* ctx) {
  // Read first, because rawBlock is gone once the context is destroyed.
  void* const block = ctx->rawBlock;
  std::destroy_at(ctx);
  memFree(block);
}

}  // namespace zokap
