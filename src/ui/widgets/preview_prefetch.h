#pragma once
// Pictures for the preview decoded ahead on Qt's thread pool, so that a load of a file asked
// for in advance shows at once. Used from the window's thread; the decodes run on the pool and
// their results come back to this object's thread by queued invocation.
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/widgets/preview_decode.h"

class PreviewPrefetch : public QObject {
  Q_OBJECT

 public:
  // The shown picture and those of the two neighbours.
  static constexpr size_t kKept = 3;

  explicit PreviewPrefetch(QObject* parent = nullptr);
  // Waits for the decodes under way: none outlives this object.
  ~PreviewPrefetch() override;

  // Decodes the files of paths in the background, in that order, unless a picture of the file
  // as it is now is at hand. The picture shown is kept for its file (shownPath, empty for
  // none). Work and pictures for any other file are dropped.
  void request(const std::vector<std::string>& paths, const std::string& shownPath,
               const DecodedPicture& shown);
  // The picture decoded ahead for the file at path, when the file there is still the one that
  // was decoded. Waits for a decode of exactly this file that is under way, never for another;
  // one that has not started yet is taken off the pool, as decoding here is quicker.
  std::optional<DecodedPicture> take(const std::string& path);
  // Queued decodes taken off the pool, those under way ignored, pictures forgotten.
  void stop();

  // For tests: waits until no decode is queued or under way and delivers every result.
  void waitForIdle();
  size_t keptCount() const { return kept_.size(); }
  // Decodes run in the background and loads served from pictures at hand, so far.
  int backgroundDecodes() const { return backgroundDecodes_; }
  int picturesTaken() const { return picturesTaken_; }

 private:
  struct Job;
  class Task;
  using Kept = std::vector<std::pair<std::string, DecodedPicture>>;

  void start(const std::string& path);
  void cancel(Job& job);
  // A finished decode, at this object's thread; a job no longer wanted is ignored.
  void deliver(const std::shared_ptr<Job>& job);
  void keep(const std::string& path, DecodedPicture picture);
  std::vector<std::shared_ptr<Job>>::iterator jobFor(const std::string& path);
  Kept::iterator keptFor(const std::string& path);

  // Decodes queued or under way for the files still wanted.
  std::vector<std::shared_ptr<Job>> jobs_;
  // Newest first, at most kKept; each with the identity of the file it was decoded from.
  Kept kept_;
  std::atomic<int> backgroundDecodes_{0};
  int picturesTaken_ = 0;
  QThreadPool pool_;
};
