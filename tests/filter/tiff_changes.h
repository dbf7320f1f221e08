// The exports that change a TIFF file in place, as plain calls. A null host record means the thread's own I/O.
#pragma once

#include <zokap/filter.h>

#include <string>
#include <vector>

#include "filter/comments.h"

namespace zokap::test {

struct PageRef {
  const ThreadIoRecord* io;
  std::string file;
  int32_t page = 1;
  uint32_t flags = 0;
  uint32_t ifdOffset = 0;

  // The request borrows the characters of file, so the PageRef must outlive the export call made
  // with it.
  template <class Request>
  Request request() const {
    Request request{};
    request.fileName = file.c_str();
    request.page = page;
    request.flags = flags;
    request.ifdOffset = ifdOffset;
    request.hostRecord = io;
    return request;
  }
};

// The node points at the caller's values without copying them, and its count is in elements, not
// bytes. A temporary passed here lasts until the end of the full expression, which is long enough
// inside the argument list of setTags.
template <class Values>
TagNode tagOf(uint16_t tag, uint16_t type, const Values& values) {
  return {tag, type, static_cast<uint32_t>(values.size()), const_cast<typename Values::value_type*>(values.data()),
          nullptr};
}

// The links point into the vector's own storage, so it must not grow or be replaced by a copy
// while the list is in use.
inline TagNode* listOf(std::vector<TagNode>& tags) {
  for (size_t i = 1; i < tags.size(); ++i) tags[i - 1].next = &tags[i];
  return tags.empty() ? nullptr : tags.data();
}

inline int32_t deletePage(const PageRef& page) {
  auto request = page.request<DeletePageRequest>();
  return fltDeletePage(&request);
}

inline int32_t setTags(const PageRef& page, std::vector<TagNode> tags) {
  auto request = page.request<SetTagRequest>();
  request.tagList = listOf(tags);
  return fltSetTag(&request);
}

inline int32_t setComments(const PageRef& page, const CommentTexts& texts) {
  const Comments comments(texts);
  auto request = page.request<SetCommentRequest>();
  request.commentTable = comments.table();
  return fltSetComment(&request);
}

}  // namespace zokap::test
