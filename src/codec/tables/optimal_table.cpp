#include "codec/tables/optimal_table.h"

#include <algorithm>
#include <utility>

namespace zokap {
namespace {

// A node's index. Leaves go by their symbol, and the inner nodes follow them.
using NodeId = uint16_t;

struct Node {
  uint64_t frequency = 0;
  NodeId left = 0;
  NodeId right = 0;
  int height = 0;  // 0 for a leaf.
};

using CodeLengths = std::array<uint8_t, MAX_AC_SYMBOLS>;

class HuffmanTree {
 public:
  explicit HuffmanTree(const HuffmanStats& stats) {
    for (NodeId symbol = 0; symbol < MAX_AC_SYMBOLS; ++symbol) {
      nodes_[symbol].frequency = stats[symbol];
      if (stats[symbol] > 0) enqueue(symbol, After::Equals);
    }
  }

  // A symbol that never occurs joins in, so that its code, the one of 1-bits, stays unused.
  Status hufBuildTree() {
    if (queued_ == MAX_AC_SYMBOLS) return ERR_HUFFMAN;
    NodeId placeholder = 0;
    while (nodes_[placeholder].frequency > 0) ++placeholder;
    enqueue(placeholder, After::Equals);

    for (NodeId parent = MAX_AC_SYMBOLS; queued_ > 1; ++parent) {
      joinRarestTwo(parent);
      if (nodes_[parent].height > MAX_CODE_LENGTH && !hufLimitDepth(parent)) return ERR_HUFFMAN;
      enqueue(parent, After::Commoner);
    }
    return STATUS_CONTINUE;
  }

  // 0 for the symbols that do not occur.
  CodeLengths codeLengths() const {
    CodeLengths lengths{};
    hufAssignDepth(queue_[0], 0, lengths);
    return lengths;
  }

 private:
  enum class After : uint8_t { Equals, Commoner };

  // The queue is kept in order of decreasing frequency.
  void enqueue(NodeId id, After after) {
    const uint64_t passed = nodes_[id].frequency + (after == After::Commoner ? 1 : 0);
    int place = queued_++;
    for (; place > 0 && nodes_[queue_[place - 1]].frequency < passed; --place) {
      queue_[place] = queue_[place - 1];
    }
    queue_[place] = id;
  }

  void joinRarestTwo(NodeId parent) {
    Node& node = nodes_[parent];
    node.right = queue_[--queued_];
    node.left = queue_[--queued_];
    node.frequency = nodes_[node.left].frequency + nodes_[node.right].frequency;
    measure(node);
  }

  int heightOf(NodeId id) const { return nodes_[id].height; }

  void measure(Node& node) const { node.height = 1 + std::max(heightOf(node.left), heightOf(node.right)); }

  // The links to a node's taller and to its lower child.
  std::pair<NodeId&, NodeId&> childrenByHeight(Node& node) const {
    if (heightOf(node.left) >= heightOf(node.right)) return {node.left, node.right};
    return {node.right, node.left};
  }

  // Tries to lower a subtree by rotations, the deepest first, without regard to frequencies.
  bool hufLimitDepth(NodeId id) {
    Node& node = nodes_[id];
    const int height = node.height;
    if (height == 0) return false;
    for (const NodeId child : {node.left, node.right}) {
      if (heightOf(child) == height - 1) hufLimitDepth(child);
    }
    measure(node);
    if (node.height == height) rotate(node);
    return node.height < height;
  }

  // Lets the tallest grandchild change places with the lower child, where that gains a level.
  void rotate(Node& node) {
    const auto [taller, lower] = childrenByHeight(node);
    if (heightOf(taller) - heightOf(lower) < 2) return;
    Node& child = nodes_[taller];
    if (heightOf(child.left) == heightOf(child.right)) return;
    std::swap(childrenByHeight(child).first, lower);
    measure(child);
    measure(node);
  }

  void hufAssignDepth(NodeId id, uint8_t depth, CodeLengths& lengths) const {
    const Node& node = nodes_[id];
    if (node.height > 0) {
      hufAssignDepth(node.left, depth + 1, lengths);
      hufAssignDepth(node.right, depth + 1, lengths);
    } else if (node.frequency > 0) {
      lengths[id] = depth;
    }
  }

  std::array<Node, size_t{2} * MAX_AC_SYMBOLS> nodes_{};
  std::array<NodeId, MAX_AC_SYMBOLS> queue_{};
  int queued_ = 0;
};

// Lists the symbols by the length of their code, and by value within one length.
HuffmanTable hufMakeBits(const CodeLengths& lengths) {
  HuffmanTable table{.defined = true};
  size_t listed = 0;
  for (int length = 1; length <= MAX_CODE_LENGTH; ++length) {
    for (int symbol = 0; symbol < MAX_AC_SYMBOLS; ++symbol) {
      if (lengths[symbol] != length) continue;
      ++table.counts[length - 1];
      table.symbols[listed++] = static_cast<uint8_t>(symbol);
    }
  }
  return table;
}

}  // namespace

Status hufBuildOptimalTable(const HuffmanStats& stats, HuffmanTable& table) {
  HuffmanTree tree(stats);
  TRY(tree.hufBuildTree());
  table = hufMakeBits(tree.codeLengths());
  return STATUS_CONTINUE;
}

}  // namespace zokap
