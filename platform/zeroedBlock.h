#pragma once
// A zero-filled block of bytes that grows and shrinks keeping its bytes: the storage of script
// arrays, which grow by doubling up to hundreds of megabytes. From mappedFrom bytes on, the block
// is pages of its own from the system, and resizing it moves its pages rather than its bytes:
// the old block and the new one are never held at once (a block copied as it grew took half as
// much again as itself at each doubling), and a page takes memory only once written. A smaller
// block lies on the heap and is copied as it grows. Bytes beyond the size are zero whenever the
// block grows again, however it shrank before.
//
// Growing asks the system for fresh pages and moves the old ones onto their start, so that the
// sanitizers, which follow mappings made by mmap, see every page the block uses as new.
#include <cstddef>
#include <cstdint>

class zeroedBlock {
public:
    static constexpr size_t mappedFrom = size_t{256} << 10;

    zeroedBlock() = default;
    ~zeroedBlock();
    zeroedBlock(const zeroedBlock&) = delete;
    zeroedBlock& operator=(const zeroedBlock&) = delete;

    // The new bytes are zero; false when the system refused, the block then as it was. A
    // block that shrinks keeps its kind (pages or heap) and never fails.
    bool resize(size_t bytes);
    void* data() const { return bytes; }
    size_t size() const { return length; }

    // What the block takes from the system: whole pages once mapped, else a heap block with the
    // allocator's rounding. Counted whole, though untouched pages take nothing yet.
    int64_t cost() const { return costOf(length, mapped); }
    // What the system holds at most while a block of that size is resized: the larger of the
    // two while pages move, both while a heap block is copied.
    int64_t resizingCost(size_t to) const;

private:
    static int64_t costOf(size_t bytes, bool pages);
    void release();

    void* bytes = nullptr;
    size_t length = 0;
    bool mapped = false;
};
