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

  bool overwrites() const { return position != TIFF_AT_END; }
};

// A page's directory in memory, with the changes planned for it.
struct DirectoryEdit {
  HeapArray<IfdEntry> entryRoom;
  HeapArray<Change> changeRoom;
  size_t entryCount = 0;
  size_t changeCount = 0;

  std::span<IfdEntry> entries() const { return entryRoom.span().first(entryCount); }
  std::span<Change> changes() const { return changeRoom.span().first(changeCount); }
};

Status loadDirectory(TiffFile& file, size_t nodeCount, DirectoryEdit& edit) {
  TRY_OK(tifReadNextOffset(file, file.nextIfd));
  edit.entryRoom = HeapArray<IfdEntry>::zeroed(file.entries() + nodeCount);
  edit.changeRoom = HeapArray<Change>::zeroed(nodeCount);
  if (!edit.entryRoom || !edit.changeRoom) return ERR_NO_MEMORY;
  edit.entryCount = file.entries();
  return tifReadEntries(file, edit.entries());
}

// Before the first higher tag; the directory need not be sorted.
void insertEntry(DirectoryEdit& edit, uint16_t tag) {
  edit.entryRoom[edit.entryCount++] = {.tag = tag, .type = 0, .count = 0, .value = 0};
  const std::span entries = edit.entries();
  const auto place = std::ranges::find_if(entries, [&](const IfdEntry& entry) { return entry.tag >= tag; });
  std::rotate(place, entries.end() - 1, entries.end());
}

// Gives the node an entry and its value a place, without writing anything.
Status tifMergeEntry(const TiffFile& file, DirectoryEdit& edit, const TagNode& node) {
  const uint64_t size = tifValueSize(node.type, node.count);
  if (size > TIFF_MAX_OFFSET) return ERR_BAD_ARGUMENT;
  const IfdEntry* old = tifFindEntry(edit.entries(), node.tag);
  const bool fits = old && size > TIFF_INLINE_SIZE && size + size % 2 <= old->valueSize();
  edit.changeRoom[edit.changeCount++] = {&node, fits && tifOwnsValue(file, *old) ? old->value : TIFF_AT_END};
  if (!old) insertEntry(edit, node.tag);
  return STATUS_OK;
}

// An old value is given up only when the disk has taken everything that is appended.
Status writeValues(const TiffFile& file, const DirectoryEdit& edit) {
  for (const bool overwriting : {false, true}) {
    for (const Change& change : edit.changes()) {
      if (change.overwrites() != overwriting) continue;
      IfdEntry& entry = *std::ranges::find(edit.entries(), change.node->tag, &IfdEntry::tag);
      TRY_OK(tifWriteValue(file, entry, *change.node, change.position));
    }
  }
  return STATUS_OK;
}

// The bytes that a change writes over in their place: old values, and the directory when it stays where it is. They
// are read before the first write, so that a change that fails midway can put them back and leave the page as it was.
class Overwritten {
 public:
  Status keep(const TiffFile& file, const DirectoryEdit& edit, bool directoryMoves) {
    places_ = HeapArray<Place>::zeroed(edit.changeCount + 1);
    if (!places_) return ERR_NO_MEMORY;
    for (const Change& change : edit.changes()) {
      const uint64_t size = tifValueSize(change.node->type, change.node->count);
      if (change.overwrites()) add(change.position, size + size % 2);
    }
    if (!directoryMoves) add(file.ifdOffset, tifIfdSize(file.entries()));

    CheckedSize total = 0;
    for (const Place& place : places()) total = total + place.size;
    bytes_ = HeapArray<uint8_t>::uninitialised(total);
    if (!bytes_) return ERR_NO_MEMORY;
    uint8_t* room = bytes_.data();
    for (const Place& place : places()) {
      TRY_OK(tifSeek(file, place.offset));
      TRY_OK(tifRead(file, room, place.size));
      room += place.size;
    }
    return STATUS_OK;
  }

  // As far as the file still takes writes; the change has failed already.
  void putBack(const TiffFile& file) const {
    const uint8_t* room = bytes_.data();
    for (const Place& place : places()) {
      if (tifSeek(file, place.offset) == STATUS_OK) ignore(tifWrite(file, room, place.size));
      room += place.size;
    }
  }

 private:
  struct Place {
    uint32_t offset;
    uint32_t size;
  };

  void add(uint32_t offset, uint64_t size) { places_[count_++] = {offset, static_cast<uint32_t>(size)}; }
  std::span<const Place> places() const { return places_.span().first(count_); }

  HeapArray<Place> places_;
  HeapArray<uint8_t> bytes_;
  size_t count_ = 0;
};

// Puts the old bytes back at the end of the scope unless the change was done: also when the host's callback ends the
// thread midway and the unwinding passes here. Putting back calls the host, which may end the thread once more, so the
// destructor lets that through. It owns nothing, so that it needs no cleanup of its own while the unwinding runs it.
class PutBackUnlessDone {
 public:
  PutBackUnlessDone(const Overwritten& old, const TiffFile& file) : old_(old), file_(file) {}
  PutBackUnlessDone(const PutBackUnlessDone&) = delete;
  PutBackUnlessDone& operator=(const PutBackUnlessDone&) = delete;
  ~PutBackUnlessDone() noexcept(false) {
    if (!done_) old_.putBack(file_);
  }

  void done() { done_ = true; }

 private:
  const Overwritten& old_;
  const TiffFile& file_;
  bool done_ = false;
};

Status writeChange(TiffFile& file, const DirectoryEdit& edit, IfdBuffer& directory, bool moves) {
  TRY_OK(writeValues(file, edit));
  uint32_t offset = file.ifdOffset;
  TRY_OK(moves ? tifSeekEvenEnd(file, offset) : tifSeek(file, offset));
  TRY_OK(directory.write(file, edit.entries()));
  return moves ? tifWriteLink(file, offset) : STATUS_OK;
}

// A directory that has grown moves to the end of the file. Whatever else can fail is done before the first write.
Status tifRewriteIfd(TiffFile& file, const DirectoryEdit& edit) {
  const bool moves = edit.entryCount > file.entries();
  if (moves && file.linkOffset == 0) TRY_OK(tifFindLink(file));
  IfdBuffer directory;
  TRY_OK(directory.allocate(edit.entryCount));
  Overwritten old;
  TRY_OK(old.keep(file, edit, moves));

  PutBackUnlessDone putBack(old, file);
  TRY_OK(writeChange(file, edit, directory, moves));
  putBack.done();
  return STATUS_OK;
}

Status setTags(TiffFile& file, const TagNode* list) {
  DirectoryEdit edit;
  TRY_OK(loadDirectory(file, tifCountNodes(list), edit));
  for (const TagNode* node = list; node != nullptr; node = node->next) {
    if (tifIsInForce(*node)) TRY_OK(tifMergeEntry(file, edit, *node));
  }
  return tifRewriteIfd(file, edit);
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
    const std::optional<TagNode> node = commentNode(request.commentTable, id);
    if (!node) continue;
    nodes[id] = *node;
    nodes[id].next = list;
    list = &nodes[id];
  }
  return setTags(file, list);
}

}  // namespace zokap
