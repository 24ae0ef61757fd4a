// Workers: kept threads that run one job at a time.
#include "platform/worker.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

struct WorkerThread {
    std::mutex              mutex;      // guards what follows but the thread
    std::condition_variable wake;       // a job is there
    std::condition_variable returned;   // the body has returned
    WorkerBody             *body = nullptr;
    void                   *arg = nullptr;
    bool                    has_job = false;
    bool                    finished = false;
    int                     result = 0;
    bool                    in_use = false;   // between start and join; under the pool's lock
    std::thread             thread;
};

namespace {

// Never freed: a thread parked at the process's end is left as it is.
struct Pool {
    std::mutex                                 mutex;
    std::vector<std::unique_ptr<WorkerThread>> threads;
};

Pool &pool() {
    static Pool *kept = new Pool;
    return *kept;
}

void run_jobs(WorkerThread *w) {
    std::unique_lock<std::mutex> lock(w->mutex);
    for (;;) {
        w->wake.wait(lock, [w] { return w->has_job; });
        w->has_job = false;
        WorkerBody *body = w->body;
        void *arg = w->arg;
        lock.unlock();
        const int result = body(arg);
        lock.lock();
        w->result = result;
        w->finished = true;
        w->returned.notify_all();
    }
}

// An idle kept thread, marked in use, or a new one; null when none can be made.
WorkerThread *take_thread() {
    Pool &p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    for (const std::unique_ptr<WorkerThread> &w : p.threads)
        if (!w->in_use) {
            w->in_use = true;
            return w.get();
        }
    std::unique_ptr<WorkerThread> w(new (std::nothrow) WorkerThread);
    if (!w) return nullptr;
    try {
        w->thread = std::thread(run_jobs, w.get());
    } catch (const std::system_error &) {
        return nullptr;
    }
    w->in_use = true;
    p.threads.push_back(std::move(w));
    return p.threads.back().get();
}

}  // namespace

WorkerThread *worker_start(WorkerBody *body, void *arg) {
    if (!body) return nullptr;
    WorkerThread *w = take_thread();
    if (!w) return nullptr;
    std::lock_guard<std::mutex> lock(w->mutex);
    w->body = body;
    w->arg = arg;
    w->finished = false;
    w->has_job = true;
    w->wake.notify_one();
    return w;
}

int worker_join(WorkerThread *w) {
    if (!w) return 0;
    int result = 0;
    {
        std::unique_lock<std::mutex> lock(w->mutex);
        w->returned.wait(lock, [w] { return w->finished; });
        result = w->result;
    }
    Pool &p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    w->in_use = false;
    return result;
}

int worker_kept_threads() {
    Pool &p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    return int(p.threads.size());
}
