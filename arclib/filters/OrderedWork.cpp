/*
 * Runs jobs on a fixed pool of threads and hands their results back in submission order. Submit
 * queues each job twice under one mutex: on pending_ for workers to take, and on order_ for
 * delivery by the submitting thread. Serve marks a job done and signals finished_; DeliverOldest
 * waits for the front job, then runs its deliver or rethrows its error.
 */
#include "filters/OrderedWork.h"

#include <algorithm>

namespace arc {

OrderedWork::OrderedWork(unsigned workers, size_t inFlight) {
  // hardware_concurrency may report 0, so the clamp keeps 1 to 8 workers; with 16 cores there are
  // 8 workers and a limit of 16 jobs.
  if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  limit_ = inFlight != 0 ? inFlight : 2 * static_cast<size_t>(workers);
  threads_.reserve(workers);
  try {
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Serve(); });
  } catch (...) {
    // Threads already started must be joined before rethrowing, because destroying a joinable
    // std::thread terminates the program.
    Stop();
    throw;
  }
}

OrderedWork::~OrderedWork() { Stop(); }

void OrderedWork::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    pending_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void OrderedWork::Serve() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (stopping_) return;
      job = std::move(pending_.front());
      pending_.pop_front();
    }
    try {
      job->work();
    } catch (...) {
      job->error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->done = true;
    }
    finished_.notify_all();
  }
}

void OrderedWork::DeliverOldest() {
  std::shared_ptr<Job> job;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Callers check first that order_ is not empty.
    finished_.wait(lock, [this] { return order_.front()->done; });
    job = std::move(order_.front());
    order_.pop_front();
  }
  // The job is already off order_, so the jobs after it can still be delivered after this throw.
  if (job->error) std::rethrow_exception(job->error);
  job->deliver();
}

void OrderedWork::Submit(std::function<void()> work, std::function<void()> deliver) {
  while (order_.size() >= limit_) DeliverOldest();
  auto job = std::make_shared<Job>();
  job->work = std::move(work);
  job->deliver = std::move(deliver);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    order_.push_back(job);
    pending_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void OrderedWork::Drain() {
  while (!order_.empty()) DeliverOldest();
}

}  // namespace arc
