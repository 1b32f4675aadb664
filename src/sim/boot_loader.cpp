/*
 * Decodes page-programming commands byte by byte and keeps the flash they change. Selecting a page
 * copies it into a buffer, loads alter single bytes there, and a guarded write copies the buffer
 * back. The flash changes at once; the time a write takes shows only in the answer. OnByte
 * prepares a reply, and Reply works out the final answer at the moment it is asked.
 */
#include "sim/boot_loader.h"

#include <algorithm>

namespace orv::sim {

BootLoader::BootLoader(std::uint64_t page_write_ns) : page_write_ns_(page_write_ns) {
  flash_.fill(0xFF);  // erased flash
  buffer_.fill(0xFF);
}

// Inside a command every byte belongs to it, so page numbers and data may equal a command byte.
bool BootLoader::Takes(std::uint8_t byte) const {
  if (decode_ != Decode::kIdle) return true;
  return byte == kBootSelectPageCommand || byte == kBootLoadByteCommand ||
         byte == kBootWritePageCommand;
}

// Drops a half-received command but keeps the selected page, the buffer and a running write.
void BootLoader::Reset() {
  decode_ = Decode::kIdle;
  reply_is_write_ = false;
}

void BootLoader::FinishWrite(std::uint64_t t_ns) {
  if (write_done_ns_ && t_ns >= *write_done_ns_) write_done_ns_.reset();
}

void BootLoader::OnByte(std::uint8_t byte, std::uint64_t t_ns) {
  FinishWrite(t_ns);
  reply_is_write_ = false;
  // The default reply is an echo; the cases below replace it where a fault or a page write calls
  // for another answer.
  reply_ = byte;
  switch (decode_) {
    case Decode::kIdle:
      if (byte == kBootSelectPageCommand) decode_ = Decode::kPage;
      if (byte == kBootLoadByteCommand) decode_ = Decode::kOffset;
      if (byte == kBootWritePageCommand) decode_ = Decode::kGuard1;
      break;
    case Decode::kPage: {
      page_ = byte;
      // A page number from one byte fits: page 255 starts at 16320 and ends at 16384, the size of
      // the flash.
      const auto first = flash_.begin() + page_ * kFlashPageBytes;
      std::copy(first, first + kFlashPageBytes, buffer_.begin());
      log_.push_back({BootCommand::Kind::kSelectPage, page_, 0, 0});
      decode_ = Decode::kIdle;
      break;
    }
    case Decode::kOffset:
      // The offset wraps within the page while the echo keeps the raw byte: 70 loads position 6
      // and is answered with 70.
      offset_ = byte % kFlashPageBytes;
      if (Spoiled(BootAnswer::kLoadOffset)) reply_ = static_cast<std::uint8_t>(byte + 1);
      decode_ = Decode::kData;
      break;
    case Decode::kData:
      buffer_[static_cast<std::size_t>(offset_)] = byte;
      log_.push_back({BootCommand::Kind::kLoadByte, page_, offset_, byte});
      if (Spoiled(BootAnswer::kLoadData)) reply_ = static_cast<std::uint8_t>(byte ^ 0xFF);
      decode_ = Decode::kCollect;
      break;
    case Decode::kGuard1:
      guard_ok_ = byte == kBootGuard1;
      decode_ = Decode::kGuard2;
      break;
    case Decode::kGuard2:
      // Both guards must match; a wrong first one still waits for the second before the command
      // fails.
      guard_ok_ = guard_ok_ && byte == kBootGuard2;
      reply_is_write_ = true;
      if (guard_ok_) {
        std::copy(buffer_.begin(), buffer_.end(), flash_.begin() + page_ * kFlashPageBytes);
        log_.push_back({BootCommand::Kind::kWritePage, page_, 0, 0});
        write_done_ns_ = t_ns + page_write_ns_;
      }
      decode_ = Decode::kCollect;
      break;
    case Decode::kCollect:
      // The byte that collects the answer.
      decode_ = Decode::kIdle;
      break;
  }
}

// For page 5 the answer is 0xFA while the write runs or after a wrong guard, 5 once it is done,
// and 6 when the fault spoils it.
std::uint8_t BootLoader::Reply(std::uint64_t t_ns) {
  FinishWrite(t_ns);
  if (!reply_is_write_) return reply_;
  const auto page = static_cast<std::uint8_t>(page_);
  const bool confirmed = guard_ok_ && !write_done_ns_ && !Spoiled(BootAnswer::kPageWritten);
  if (confirmed) return page;
  if (guard_ok_ && !write_done_ns_) return static_cast<std::uint8_t>(page + 1);
  return static_cast<std::uint8_t>(~page);
}

}  // namespace orv::sim
