#include "ui/widgets/stopped_decode_messages.h"

#include <QString>
#include <atomic>
#include <cstring>

namespace {

// The category of Qt's JPEG reader, decoder errors and warnings alike.
constexpr char kJpegReader[] = "qt.gui.imageio.jpeg";

thread_local bool silenced = false;
std::atomic<QtMessageHandler> behind{nullptr};

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (silenced && context.category && std::strcmp(context.category, kJpegReader) == 0) return;
  if (QtMessageHandler next = behind.load()) next(type, context, message);
}

}  // namespace

void dropMessagesOfStoppedDecodes() {
  static const bool installed = [] {
    // Messages in between go to Qt's default handler rather than nowhere.
    behind = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(filter);
    return true;
  }();
  (void)installed;
}

QtMessageHandler setHandlerBehindStoppedDecodeFilter(QtMessageHandler handler) {
  return behind.exchange(handler);
}

StoppedDecodeSilence::StoppedDecodeSilence() : before_(silenced) {}
StoppedDecodeSilence::~StoppedDecodeSilence() { silenced = before_; }
void StoppedDecodeSilence::begin() { silenced = true; }
