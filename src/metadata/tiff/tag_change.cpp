#include "metadata/tiff/tag_change.h"

#include <algorithm>

#include "metadata/comment_tables.h"
#include "metadata/tiff/pages.h"
#include "metadata/tiff/value_sharing.h"
#include "metadata/tiff/value_writer.h"
#include "runtime/owners.h"

namespace zokap {
namespace {

// One tag to set, and where its value is to go if it does not fit the entry.
struct Change {
  const TagNode* node;
  uint32_t position;
};

// A page's directory in memory, with the changes planned for it.
class DirectoryEdit {
 public:
  explicit DirectoryEdit(TiffFile& file) : file_(file) {}

  Status load(size_t room) {
    TRY_OK(tifReadNextOffset(file_, file_.nextIfd));
    entries_ = HeapArray<IfdEntry>::zeroed(file_.entries() + room);
    changes_ = HeapArray<Change>::zeroed(room);
    if (!entries_ || !changes_) return ERR_NO_MEMORY;
    entryCount_ = file_.entries();
    return tifReadEntries(file_, entries());
  }

  // Gives the node an entry and its value a place, without writing anything.
  Status merge(const TagNode& node) {
    const uint64_t size = tifValueSize(node.type, node.count);
    if (size > TIFF_MAX_OFFSET) return ERR_BAD_ARGUMENT;
    Change& change = changes_[changeCount_++];
    change = {&node, TIFF_AT_END};

    const IfdEntry* old = tifFindEntry(entries(), node.tag);
    if (old == nullptr) {
      insertEntry(node.tag);
      return STATUS_OK;
    }
    const bool fits = size > TIFF_INLINE_SIZE && size + size % 2 <= old->valueSize();
    if (fits && tifOwnsValue(file_, *old)) change.position = old->value;
    return STATUS_OK;
  }

  Status commit() {
    const bool moves = entryCount_ > file_.entries();
    if (moves && file_.linkOffset == 0) TRY_OK(tifFindLink(file_));
    IfdBuffer directory;
    TRY_OK(directory.allocate(entryCount_));

    TRY_OK(writeValues(true));
    TRY_OK(writeValues(false));
    uint32_t offset = file_.ifdOffset;
    TRY_OK(moves ? tifSeekEvenEnd(file_, offset) : tifSeek(file_, offset));
    TRY_OK(directory.write(file_, entries()));
    return moves ? tifWriteLink(file_, offset) : STATUS_OK;
  }

 private:
  std::span<IfdEntry> entries() { return entries_.span().first(entryCount_); }

  void insertEntry(uint16_t tag) {
    entries_[entryCount_++] = {.tag = tag, .type = 0, .count = 0, .value = 0};
    const std::span all = entries();
    const auto place = std::ranges::find_if(all, [&](const IfdEntry& entry) { return entry.tag >= tag; });
    std::rotate(place, all.end() - 1, all.end());
  }

  Status writeValues(bool appended) {
    for (const Change& change : changes_.span().first(changeCount_)) {
      if ((change.position == TIFF_AT_END) != appended) continue;
      IfdEntry& entry = *std::ranges::find(entries(), change.node->tag, &IfdEntry::tag);
      TRY_OK(tifWriteValue(file_, entry, *change.node, change.position));
    }
    return STATUS_OK;
  }

  TiffFile& file_;
  HeapArray<IfdEntry> entries_;
  HeapArray<Change> changes_;
  size_t entryCount_ = 0;
  size_t changeCount_ = 0;
};

Status setTags(TiffFile& file, const TagNode* list) {
  DirectoryEdit edit(file);
  TRY_OK(edit.load(tifCountNodes(list)));
  for (const TagNode* node = list; node != nullptr; node = node->next) {
    if (tifIsInForce(*node)) TRY_OK(edit.merge(*node));
  }
  return edit.commit();
}

}  // namespace

Status doSetTag(int32_t handle, const SetTagRequest& request) {
  TiffFile file{.handle = handle};
  TRY_OK(tifOpenPageForChange(file, PageAddress::of(request.page, request.flags, request.ifdOffset)));
  return setTags(file, request.tagList);
}

Status doSetComment(int32_t handle, const SetCommentRequest& request) {
  TiffFile file{.handle = handle};
  TRY_OK(tifOpenPageForChange(file, PageAddress::of(request.page, request.flags, request.ifdOffset)));
  if (request.page == 0) return ERR_PAGE_NOT_FOUND;  // here alone, 0 does not name the first page

  TagNode nodes[std::size(TIFF_COMMENT_TAGS)];
  TagNode* list = nullptr;
  for (uint32_t id = std::size(nodes); id-- > 0;) {
    const auto text = commentText(request.commentTable, id);
    if (text.empty()) continue;
    nodes[id] = tifNode(TIFF_COMMENT_TAGS[id], TIFF_ASCII, static_cast<uint32_t>(text.size()), text.data());
    nodes[id].next = list;
    list = &nodes[id];
  }
  return setTags(file, list);
}

}  // namespace zokap
