#include "gui/definition_reader.h"

#include <QThread>

#include <condition_variable>
#include <mutex>
#include <utility>

// The reader's thread: runs the latest read it was given and hands its answer, with the read's
// number, to `deliver` (on this thread).
class ReaderThread : public QThread {
public:
    using Deliver = std::function<void(std::uint64_t, DefinitionReader::Answer)>;

    explicit ReaderThread(Deliver deliver)
        : deliver_(std::move(deliver))
    {
        // The parse and GiNaC recurse over the formula, as they did on the window's thread: the
        // same stack as a Linux main thread, whatever the system's default for threads.
        setStackSize(kStackBytes);
    }

    ~ReaderThread() override
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
            pending_ = nullptr;
            wake_.notify_one();
        }
        wait();
    }

    void read(std::uint64_t number, DefinitionReader::Read read)
    {
        const std::lock_guard lock(mutex_);
        pending_ = std::move(read);
        pendingNumber_ = number;
        if (!isRunning())
            start();
        else
            wake_.notify_one();
    }

    void drop()
    {
        const std::lock_guard lock(mutex_);
        pending_ = nullptr;
    }

protected:
    void run() override
    {
        for (;;) {
            DefinitionReader::Read read;
            std::uint64_t number = 0;
            {
                std::unique_lock lock(mutex_);
                while (!pending_ && !quit_)
                    wake_.wait(lock);
                if (quit_)
                    return;
                read = std::move(pending_);
                pending_ = nullptr;
                number = pendingNumber_;
            }
            deliver_(number, read());
        }
    }

private:
    static constexpr unsigned kStackBytes = 8u << 20;

    const Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    DefinitionReader::Read pending_;
    std::uint64_t pendingNumber_ = 0;
    bool quit_ = false;
};

DefinitionReader::DefinitionReader(QObject* parent)
    : QObject(parent)
    , thread_(std::make_unique<ReaderThread>([this](std::uint64_t number, Answer answer) {
        // Queued to this object's thread; dropped with this object, which waits for the thread
        // before it goes.
        QMetaObject::invokeMethod(
            this,
            [this, number, answer = std::move(answer)] {
                DefinitionReader::answer(number, answer);
            },
            Qt::QueuedConnection);
    }))
{}

DefinitionReader::~DefinitionReader()
{
    thread_.reset();
}

void DefinitionReader::read(Read read)
{
    thread_->read(++asked_, std::move(read));
}

void DefinitionReader::drop()
{
    thread_->drop();
    answered_ = asked_;
}

void DefinitionReader::answer(std::uint64_t number, const Answer& answer)
{
    if (number != asked_ || answered_ == asked_)
        return;
    answered_ = number;
    if (answer)
        answer();
}
