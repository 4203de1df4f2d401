#pragma once
// Pictures for the preview decoded ahead on a thread pool of its own, so that a load of a file
// asked for in advance shows at once. Used from the window's thread; the decodes run on the
// pool and their results come back to this object's thread by queued invocation.
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/widgets/preview_decode.h"

class PreviewPrefetch : public QObject {
  Q_OBJECT

 public:
  // Each decode under way holds its file's bytes and its picture as the decoder makes it, about
  // 20 MB for a 24-megapixel camera photo: the cap bounds that to about 320 MB.
  static constexpr int kMaxWorkers = 16;
  // The decodes run at once where the process may use `cores` cores: one each, but for the core
  // that stays with the window's thread, which must never wait for a decode it does not need.
  static int workersFor(int cores);

  explicit PreviewPrefetch(QObject* parent = nullptr);
  // Waits for the decodes under way, which stop at once: none outlives this object.
  ~PreviewPrefetch() override;

  // The decodes run at once, which is as many files as are worth asking for ahead.
  int workers() const { return pool_.maxThreadCount(); }
  // Decodes the files of paths in the background, in that order, unless a picture of the file
  // as it is now is at hand. The picture shown is kept for its file (shownPath, empty for
  // none). Work and pictures for any other file are dropped: a decode under way stops.
  void request(const std::vector<std::string>& paths, const std::string& shownPath,
               const DecodedPicture& shown);
  // Work and pictures for any file but those of paths stop and go; nothing new starts.
  void retain(const std::vector<std::string>& paths);
  // The picture decoded ahead for the file at path, when the file there is still the one that
  // was decoded. Waits for a decode of exactly this file that is under way, never for another;
  // one that has not started yet is taken off the pool, as decoding here is quicker.
  std::optional<DecodedPicture> take(const std::string& path);
  // Queued decodes taken off the pool, those under way stopped, pictures forgotten.
  void stop();

  // For tests and benchmarks.
  void setWorkers(int count) { pool_.setMaxThreadCount(count); }
  // What the background decodes with; set before a request.
  using Decoder = std::function<DecodedPicture(const std::string&, const StopRequest&)>;
  Decoder decode = decodePicture;
  // Waits until no decode is queued or under way and delivers every result.
  void waitForIdle();
  // The files whose pictures are kept, newest first.
  std::vector<std::string> keptFiles() const;
  size_t keptCount() const { return kept_.size(); }
  // Decodes begun in the background, those stopped part-way, and loads served from pictures at
  // hand, so far.
  int backgroundDecodes() const { return backgroundDecodes_; }
  int decodesStopped() const { return decodesStopped_; }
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
  // The picture of a finished job, its mutex held, moved to those kept: the job holds none after.
  void keepFinished(Job& job);
  std::vector<std::shared_ptr<Job>>::iterator jobFor(const std::string& path);
  Kept::iterator keptFor(const std::string& path);

  // Decodes queued or under way for the files still wanted.
  std::vector<std::shared_ptr<Job>> jobs_;
  // Newest first: those ahead, the one shown and the one behind, at most two more than the
  // workers; each with the identity of the file it was decoded from.
  Kept kept_;
  std::atomic<int> backgroundDecodes_{0};
  std::atomic<int> decodesStopped_{0};
  int picturesTaken_ = 0;
  QThreadPool pool_;
};
