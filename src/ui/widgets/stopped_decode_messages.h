#pragma once
// A decode stopped part-way refuses the JPEG reader the rest of the file's data, and the reader
// writes that the data is corrupt or no JPEG at all: about a sound photo, to a user who may be
// reading the terminal. Those messages are dropped; the same messages about a file decoded whole
// still go out.
#include <QtGlobal>

// Puts the filter in front of the message handler in place; once, on the window's thread,
// before the decodes that can stop begin. Later calls change nothing.
void dropMessagesOfStoppedDecodes();
// For tests: the handler the messages that pass the filter go to; returns the one before.
QtMessageHandler setHandlerBehindStoppedDecodeFilter(QtMessageHandler handler);

// On the thread that makes it: from begin(), the decode's stop, until it goes, the JPEG
// reader's messages are dropped.
class StoppedDecodeSilence {
 public:
  StoppedDecodeSilence();
  ~StoppedDecodeSilence();
  StoppedDecodeSilence(const StoppedDecodeSilence&) = delete;
  StoppedDecodeSilence& operator=(const StoppedDecodeSilence&) = delete;
  void begin();

 private:
  bool before_;
};
