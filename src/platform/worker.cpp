// Workers: kept threads that run one job at a time, lasting threads that run one body each.
#include "platform/worker.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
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
    bool                    in_use = false;    // between start and join; under the pool's lock
    bool                    lasting = false;   // not kept: its thread ends with its body
    std::thread             thread;
};

namespace {

// Never freed: a thread parked at the process's end is left as it is.
struct Pool {
    std::mutex                                 mutex;
    std::vector<std::unique_ptr<WorkerThread>> threads;
};

Pool *g_pool = nullptr;

// A child of fork has none of its parent's threads: it starts with an empty pool, the parent's
// left as it was (its locks may be held by threads that are not there).
void forget_threads_in_child() { g_pool = new Pool; }

Pool &pool() {
    static const bool once = [] {
        g_pool = new Pool;
        return ::pthread_atfork(nullptr, nullptr, forget_threads_in_child) == 0;
    }();
    (void)once;
    return *g_pool;
}

std::atomic<WorkerStartHook *> g_start_hook{nullptr};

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
        if (w->lasting) return;
    }
}

// Makes w's thread with the quit signals blocked, so that it inherits the mask; false when the
// system gives no thread.
bool make_thread(WorkerThread *w) {
    sigset_t quit, before;
    sigemptyset(&quit);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &quit, &before);
    bool made = true;
    try {
        w->thread = std::thread(run_jobs, w);
    } catch (const std::system_error &) {
        made = false;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return made;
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
    // Room first: once a thread runs, a failed growth could neither keep nor drop it.
    try {
        p.threads.reserve(p.threads.size() + 1);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    std::unique_ptr<WorkerThread> w(new (std::nothrow) WorkerThread);
    if (!w || !make_thread(w.get())) return nullptr;
    w->in_use = true;
    p.threads.push_back(std::move(w));
    return p.threads.back().get();
}

void hand_over(WorkerThread *w, WorkerBody *body, void *arg) {
    std::lock_guard<std::mutex> lock(w->mutex);
    w->body = body;
    w->arg = arg;
    w->finished = false;
    w->has_job = true;
    w->wake.notify_one();
}

WorkerThread *start_kept(WorkerBody *body, void *arg) {
    if (!body) return nullptr;
    WorkerThread *w = take_thread();
    if (w) hand_over(w, body, arg);
    return w;
}

WorkerThread *start_lasting(WorkerBody *body, void *arg) {
    if (!body) return nullptr;
    std::unique_ptr<WorkerThread> w(new (std::nothrow) WorkerThread);
    if (!w) return nullptr;
    w->lasting = true;
    hand_over(w.get(), body, arg);   // waiting for the thread when it begins
    if (!make_thread(w.get())) return nullptr;
    return w.release();
}

WorkerThread *start_through_hook(WorkerStartFn *start, WorkerBody *body, void *arg) {
    if (!body) return nullptr;
    WorkerStartHook *hook = g_start_hook.load(std::memory_order_acquire);
    return hook ? hook(body, arg, start) : start(body, arg);
}

}  // namespace

WorkerThread *worker_start(WorkerBody *body, void *arg) { return start_through_hook(start_kept, body, arg); }

WorkerThread *worker_start_lasting(WorkerBody *body, void *arg) {
    return start_through_hook(start_lasting, body, arg);
}

int worker_join(WorkerThread *w) {
    if (!w) return 0;
    int result = 0;
    {
        std::unique_lock<std::mutex> lock(w->mutex);
        w->returned.wait(lock, [w] { return w->finished; });
        result = w->result;
    }
    if (w->lasting) {
        w->thread.join();
        delete w;
        return result;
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

void worker_set_start_hook(WorkerStartHook *hook) { g_start_hook.store(hook, std::memory_order_release); }
