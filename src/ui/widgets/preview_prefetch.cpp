#include "ui/widgets/preview_prefetch.h"

#include <QMetaObject>
#include <QRunnable>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "ui/widgets/stopped_decode_messages.h"

struct PreviewPrefetch::Job {
  Job(std::string p, Decoder d) : path(std::move(p)), decode(std::move(d)) {}
  const std::string path;
  const Decoder decode;
  QRunnable* task = nullptr;  // the pool's; only to take it off the queue before it starts
  std::atomic<bool> cancelled{false};

  std::mutex mutex;
  std::condition_variable finished;
  bool started = false;                   // guarded by mutex
  bool done = false;                      // guarded by mutex
  std::optional<DecodedPicture> picture;  // guarded by mutex; none when the decode failed
};

class PreviewPrefetch::Task : public QRunnable {
 public:
  Task(PreviewPrefetch* owner, std::shared_ptr<Job> job) : owner_(owner), job_(std::move(job)) {}

  void run() override {
    {
      std::lock_guard lock(job_->mutex);
      job_->started = true;
    }
    std::optional<DecodedPicture> picture;
    if (!job_->cancelled) {
      ++owner_->backgroundDecodes_;
      Job& job = *job_;
      // A failure is the load's to report, when the user gets there.
      try {
        picture = job.decode(job.path, [&job] { return job.cancelled.load(); });
      } catch (const DecodeStopped&) {
        ++owner_->decodesStopped_;
      } catch (...) {
      }
    }
    {
      std::lock_guard lock(job_->mutex);
      job_->picture = std::move(picture);
      job_->done = true;
    }
    job_->finished.notify_all();
    // The owner waits for the pool before it goes, so it is still there.
    QMetaObject::invokeMethod(
        owner_, [owner = owner_, job = job_] { owner->deliver(job); }, Qt::QueuedConnection);
  }

 private:
  PreviewPrefetch* owner_;
  std::shared_ptr<Job> job_;
};

int PreviewPrefetch::workersFor(int cores) { return std::clamp(cores - 1, 1, kMaxWorkers); }

PreviewPrefetch::PreviewPrefetch(QObject* parent) : QObject(parent) {
  // These decodes are the ones that stop part-way.
  dropMessagesOfStoppedDecodes();
  // The cores this process may use: Qt counts those of its affinity mask. The size alone leaves
  // the window its core; the threads keep the window's priority, as a held key waits for the
  // decode of its next photo, which at a lower one would crawl beside any other busy program.
  pool_.setMaxThreadCount(workersFor(QThread::idealThreadCount()));
}

PreviewPrefetch::~PreviewPrefetch() {
  stop();
  pool_.waitForDone();
}

void PreviewPrefetch::retain(const std::vector<std::string>& paths) {
  auto wanted = [&](const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  };
  std::erase_if(jobs_, [&](const std::shared_ptr<Job>& job) {
    if (wanted(job->path)) return false;
    cancel(*job);
    return true;
  });
  std::erase_if(kept_, [&](const auto& entry) { return !wanted(entry.first); });
}

void PreviewPrefetch::request(const std::vector<std::string>& paths, const std::string& shownPath,
                              const DecodedPicture& shown) {
  std::vector<std::string> wanted = paths;
  if (!shownPath.empty()) wanted.push_back(shownPath);
  retain(wanted);
  // A file changed since its decode is decoded again.
  std::erase_if(kept_,
                [&](const auto& entry) { return identityAt(entry.first) != entry.second.source; });
  if (!shownPath.empty()) keep(shownPath, shown);
  for (const std::string& path : paths)
    if (keptFor(path) == kept_.end() && jobFor(path) == jobs_.end()) start(path);
}

std::optional<DecodedPicture> PreviewPrefetch::take(const std::string& path) {
  if (auto job = jobFor(path); job != jobs_.end()) {
    std::shared_ptr<Job> j = *job;
    jobs_.erase(job);
    std::unique_lock lock(j->mutex);
    // The task sets `started` under this mutex before anything else it does, so while it is
    // unset the task has not begun and the pool still holds it: no other task can have its
    // address.
    if (!j->started && pool_.tryTake(j->task)) {
      delete j->task;
      return std::nullopt;
    }
    j->finished.wait(lock, [&] { return j->done; });
    keepFinished(*j);
  }
  const auto entry = keptFor(path);
  if (entry == kept_.end()) return std::nullopt;
  if (identityAt(path) != entry->second.source) {
    kept_.erase(entry);
    return std::nullopt;
  }
  ++picturesTaken_;
  return entry->second;
}

void PreviewPrefetch::stop() {
  for (const std::shared_ptr<Job>& job : jobs_) cancel(*job);
  jobs_.clear();
  kept_.clear();
}

void PreviewPrefetch::waitForIdle() {
  pool_.waitForDone();
  for (const std::shared_ptr<Job>& job : std::vector(jobs_)) deliver(job);
}

std::vector<std::string> PreviewPrefetch::keptFiles() const {
  std::vector<std::string> files;
  for (const auto& entry : kept_) files.push_back(entry.first);
  return files;
}

void PreviewPrefetch::start(const std::string& path) {
  auto job = std::make_shared<Job>(path, decode);
  job->task = new Task(this, job);
  jobs_.push_back(job);
  pool_.start(job->task);
}

void PreviewPrefetch::cancel(Job& job) {
  job.cancelled = true;
  std::lock_guard lock(job.mutex);
  // As in take: a task not started is still the pool's.
  if (!job.started && pool_.tryTake(job.task)) delete job.task;
}

void PreviewPrefetch::deliver(const std::shared_ptr<Job>& job) {
  auto it = std::find(jobs_.begin(), jobs_.end(), job);
  if (it == jobs_.end()) return;
  jobs_.erase(it);
  std::lock_guard lock(job->mutex);
  keepFinished(*job);
}

void PreviewPrefetch::keepFinished(Job& job) {
  if (job.picture) keep(job.path, std::move(*job.picture));
  job.picture.reset();
}

std::vector<std::shared_ptr<PreviewPrefetch::Job>>::iterator PreviewPrefetch::jobFor(
    const std::string& path) {
  return std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& j) { return j->path == path; });
}

PreviewPrefetch::Kept::iterator PreviewPrefetch::keptFor(const std::string& path) {
  return std::find_if(kept_.begin(), kept_.end(), [&](const auto& e) { return e.first == path; });
}

void PreviewPrefetch::keep(const std::string& path, DecodedPicture picture) {
  // A picture from a file that changed while it was read names no file to check against.
  if (!picture.source) return;
  if (auto old = keptFor(path); old != kept_.end()) kept_.erase(old);
  kept_.insert(kept_.begin(), {path, std::move(picture)});
  const size_t limit = static_cast<size_t>(workers()) + 2;
  if (kept_.size() > limit) kept_.resize(limit);
}
