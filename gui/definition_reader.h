#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class ReaderThread;

// Reads the definitions a user types off the window's thread, so that a key typed into the New
// Curve or New Construction dialog shows at once even when the definition takes a second to parse
// (a pasted definition of 190 KB, whose derivatives GiNaC forms).
//
// One thread of its own reads one definition at a time, the last one asked: a read asked while
// another is under way waits for it, and replaces any read still waiting, which is never run. The
// read under way cannot be cut short (GiNaC has no way to stop), so its answer is dropped instead:
// only the answer of the last read asked is ever run, on the window's thread.
//
// GiNaC's state is process-wide and not safe on two threads at once. compileDerivative takes
// turns under its own lock, so this thread may parse while the window's thread or a frame worker
// parses a built-in's formulas; the reads here hold no GiNaC object between calls, and their
// answers hold only compiled curves and messages.
class DefinitionReader : public QObject {
    Q_OBJECT

public:
    // Run on the window's thread with what a read found.
    using Answer = std::function<void()>;
    // Run on the reader's thread: it may read only what it holds by value, never the window.
    using Read = std::function<Answer()>;

    explicit DefinitionReader(QObject* parent = nullptr);
    // Waits for the read under way: at most one parse.
    ~DefinitionReader() override;
    DefinitionReader(const DefinitionReader&) = delete;
    DefinitionReader& operator=(const DefinitionReader&) = delete;

    // Asks for `read`; its answer runs once it is done unless a later read was asked or drop()
    // called meanwhile.
    void read(Read read);
    // No answer of a read asked so far will run.
    void drop();
    // Whether the answer of the last read asked is still to come.
    bool reading() const { return answered_ != asked_; }

private:
    void answer(std::uint64_t number, const Answer& answer);

    std::uint64_t asked_ = 0;
    std::uint64_t answered_ = 0;
    std::unique_ptr<ReaderThread> thread_;
};
