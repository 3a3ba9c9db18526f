#include "common/HelperThread.h"

#include <system_error>

namespace HtmlToIp::detail
{
    HelperThread::~HelperThread()
    {
        if (!thread_.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    bool HelperThread::Start(void (*job)(void*), void* context) noexcept
    {
        if (!thread_.joinable())
        {
            try
            {
                thread_ = std::thread([this] { Run(); });
            }
            catch (const std::system_error&)
            {
                return false;
            }
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            job_ = job;
            context_ = context;
            running_ = true;
        }
        changed_.notify_all();
        return true;
    }

    void HelperThread::Wait() noexcept
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !running_; });
    }

    void HelperThread::Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;)
        {
            changed_.wait(lock, [this] { return stop_ || job_ != nullptr; });
            if (stop_)
                return;
            void (*job)(void*) = job_;
            void* context = context_;
            job_ = nullptr;
            lock.unlock();
            job(context);
            lock.lock();
            running_ = false;
            changed_.notify_all();
        }
    }
}
