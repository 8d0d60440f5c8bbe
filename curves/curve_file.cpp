/*
 * Keeps a text file of definitions as a list of lines that can be read, edited and written back
 * unchanged. Loading reads the whole file, splits it in readLines and hands each definition line
 * to one of two parsers; formatCurveFile joins the lines again for saving. Curves and
 * constructions share the templates readLines, addLine and replaceLine, which differ only in the
 * parser passed in. Edits change the CurveFile in memory alone, so they reach the disk only when
 * it is saved, through writeFileAtomically.
 */
#include "curves/curve_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Tries at a fresh temporary name before giving up, should other writers hold the earlier ones.
constexpr int kTemporaryNameTries = 100;

// Looks only at the first character that is not a space or tab. Definition is provisional here:
// readLines changes it to Bad when the parser reports an error.
CurveLineKind classify(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return CurveLineKind::Blank;
    return text[first] == '#' ? CurveLineKind::Comment : CurveLineKind::Definition;
}

std::string describeErrno(const std::string& what, const std::string& path, int code)
{
    return what + " " + path + ": " + std::strerror(code);
}

// The line break new lines get: the first one the file uses, else LF.
std::string usualLineBreak(const CurveFile& file)
{
    for (const CurveFileLine& line : file.lines)
        if (!line.lineBreak.empty())
            return line.lineBreak;
    return "\n";
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", where cutting at the slash would
// leave an empty name.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes all of `data`, resuming after interrupted or partial writes.
bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string CurveFileProblem::text() const
{
    return "line " + std::to_string(line) + ", " + error.text();
}

namespace {

// Splits `text` into the file's lines, handing each definition line's text and index to
// `definition`, which returns its error, if any: such a line is Bad and its problem noted.
template <typename Contents, typename Definition>
void readLines(std::string_view text, Contents& contents, Definition&& definition)
{
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        contents.file.byteOrderMark = true;
        text.remove_prefix(kByteOrderMark.size());
    }
    // Each turn takes one line off the front. "a\nb" gives two lines, the second with an empty
    // lineBreak; "a\n" gives just one, since nothing is left after its break.
    while (!text.empty()) {
        CurveFileLine line;
        const std::size_t feed = text.find('\n');
        // With no feed left, feed is npos and substr takes all the rest.
        std::string_view body = text.substr(0, feed);
        if (feed == std::string_view::npos) {
            text = {};
        } else {
            text.remove_prefix(feed + 1);
            line.lineBreak = "\n";
            // A carriage return belongs to the break only when it stands right before the feed.
            // Elsewhere it stays in the text, so that writing the line back gives the same bytes.
            if (!body.empty() && body.back() == '\r') {
                body.remove_suffix(1);
                line.lineBreak = "\r\n";
            }
        }
        line.text = std::string(body);
        line.kind = classify(body);
        // Taken before the line is added, so it is the index the line will have. The callback
        // stores it with the parsed result, which ties a curve to its line.
        const std::size_t index = contents.file.lines.size();
        if (line.kind == CurveLineKind::Definition) {
            const DefinitionError error = definition(body, index);
            // An empty message means the line parsed; the column is not consulted.
            if (!error.message.empty()) {
                line.kind = CurveLineKind::Bad;
                line.error = error;
                contents.problems.push_back({static_cast<int>(index + 1), error});
            }
        }
        contents.file.lines.push_back(std::move(line));
    }
}

// The whole text of the file at `path` in `text`; "" when it is read (a file that does not exist
// reads as empty), else what went wrong.
std::string readWholeFile(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT ? describeErrno("cannot open", path, errno) : std::string();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno.
            const int code = errno;
            ::close(fd);
            return describeErrno("cannot read", path, code);
        }
        if (n == 0)
            break;
        // The descriptor is a plain int that nothing closes on unwinding, so a failed append has
        // to be caught here to close it.
        try {
            text.append(buffer, static_cast<std::size_t>(n));
        } catch (const std::bad_alloc&) {
            ::close(fd);
            return "cannot read " + path + ": out of memory";
        }
    }
    ::close(fd);
    return {};
}

}  // namespace

CurveFileContents parseCurveFile(std::string_view text)
{
    CurveFileContents contents;
    try {
        readLines(text, contents, [&](std::string_view body, std::size_t index) {
            ParsedCurve parsed = parseCurveOrEquation(body);
            if (parsed.curve)
                contents.curves.push_back({index, std::move(parsed.curve)});
            return parsed.error;
        });
    } catch (const std::bad_alloc&) {
        // Drops the half-built lines and curves, so a caller gets either the whole file or an
        // empty one with an error.
        contents = CurveFileContents();
        contents.error = "out of memory reading the curve file";
    }
    return contents;
}

ConstructionFileContents parseConstructionFile(std::string_view text)
{
    ConstructionFileContents contents;
    try {
        readLines(text, contents, [&](std::string_view body, std::size_t index) {
            ParsedConstruction parsed = parseConstruction(body);
            if (parsed.construction)
                contents.constructions.push_back({index, std::move(parsed.construction)});
            return parsed.error;
        });
    } catch (const std::bad_alloc&) {
        contents = ConstructionFileContents();
        contents.error = "out of memory reading the file of constructions";
    }
    return contents;
}

// The inverse of readLines: the mark, then every text with its break. A line's kind and error play
// no part, so Bad lines are written like the others.
std::string formatCurveFile(const CurveFile& file)
{
    std::string out;
    if (file.byteOrderMark)
        out += kByteOrderMark;
    for (const CurveFileLine& line : file.lines) {
        out += line.text;
        out += line.lineBreak;
    }
    return out;
}

CurveFileContents loadCurveFile(const std::string& path)
{
    std::string text;
    // A read that fails midway may leave some bytes in text. They are discarded here, so the start
    // of a file is not taken for the whole of it.
    if (std::string why = readWholeFile(path, text); !why.empty()) {
        CurveFileContents contents;
        contents.error = std::move(why);
        return contents;
    }
    return parseCurveFile(text);
}

// A missing file reads as empty text, so it matches a file that has no lines and no byte order
// mark.
bool curveFileHolds(const std::string& path, const CurveFile& file)
{
    std::string text;
    try {
        return readWholeFile(path, text).empty() && text == formatCurveFile(file);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

ConstructionFileContents loadConstructionFile(const std::string& path)
{
    std::string text;
    if (std::string why = readWholeFile(path, text); !why.empty()) {
        ConstructionFileContents contents;
        contents.error = std::move(why);
        return contents;
    }
    return parseConstructionFile(text);
}

// "a/b.txt" gives "a/constructions.txt" and "b.txt" gives "./constructions.txt". The root already
// ends in a slash, so it gets no second one.
std::string constructionFilePath(const std::string& curveFilePath)
{
    const std::string folder = folderOf(curveFilePath);
    return (folder == "/" ? folder : folder + "/") + std::string(kConstructionFileName);
}

std::string saveCurveFile(const std::string& path, const CurveFile& file)
{
    // Covers formatCurveFile, which builds its string before writeFileAtomically enters its own
    // try block.
    try {
        return writeFileAtomically(path, formatCurveFile(file));
    } catch (const std::bad_alloc&) {
        return "cannot write " + path + ": out of memory";
    }
}

// The order of steps protects the old text: everything is written, flushed and closed under a
// temporary name, and the target is not touched until the final rename. Each failure before that
// has only the temporary file to remove.
std::string writeFileAtomically(const std::string& path, std::string_view contents,
                                WriteFault fault)
{
    try {
        // Through a symbolic link to the file it names, so that the link stays a link.
        std::string target = path;
        struct stat info {};
        // lstat looks at the link itself, where stat would follow it. The path realpath returns is
        // allocated with malloc, hence the free.
        if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            if (char* resolved = ::realpath(path.c_str(), nullptr)) {
                target = resolved;
                std::free(resolved);
            }
        }
        // Also refills info with the target's own mode, which fchmod copies to the new file below.
        const bool existed = ::stat(target.c_str(), &info) == 0;
        if (existed && S_ISDIR(info.st_mode))
            return "cannot write " + path + ": it is a folder";

        // In the same folder, so that the rename stays on one file system and is atomic.
        const std::string folder = folderOf(target);
        static std::atomic<unsigned long> serial{0};
        std::string temporary;
        int fd = -1;
        for (int attempt = 0; attempt < kTemporaryNameTries && fd < 0; ++attempt) {
            // The process id keeps processes apart, and the atomic serial keeps threads and
            // repeated calls within one process apart.
            temporary = folder + "/." + baseNameOf(target) + ".tmp-" + std::to_string(::getpid()) +
                        "-" + std::to_string(++serial);
            // O_EXCL makes open fail on a name already in use instead of writing into that file.
            // Only EEXIST leads to another try; any other error would likely meet the next name
            // too.
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                return describeErrno("cannot write a temporary file in", folder, errno);
        }
        if (fd < 0)
            return "cannot write a temporary file in " + folder + ": every name tried is taken";

        // For failures while fd is still open. The message is built before the call, so errno is
        // read before close and unlink can change it.
        const auto abandon = [&](const std::string& message) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return message;
        };
        // The mask keeps the permission, set-id and sticky bits and drops the file type. Unlike
        // the mode given to open, this one is not reduced by the umask.
        if (existed)
            ::fchmod(fd, info.st_mode & 07777);
        if (fault == WriteFault::Write) {
            // Half the bytes, 5 of 10 say, are really written, so the test removes a partly filled
            // temporary file.
            writeAll(fd, contents.substr(0, contents.size() / 2));
            return abandon("cannot write " + temporary + ": simulated fault");
        }
        if (!writeAll(fd, contents))
            return abandon(describeErrno("cannot write", temporary, errno));
        if (fault == WriteFault::Sync)
            return abandon("cannot flush " + temporary + " to the disk: simulated fault");
        // Must come before the rename: otherwise a crash could leave the new name on the disk
        // without its data.
        if (::fsync(fd) != 0)
            return abandon(describeErrno("cannot flush to the disk", temporary, errno));
        // close can report a write error that was delayed until now. From here on fd must not be
        // closed again, so the later failures unlink by themselves instead of calling abandon.
        if (::close(fd) != 0) {
            const int code = errno;
            ::unlink(temporary.c_str());
            return describeErrno("cannot write", temporary, code);
        }
        if (fault == WriteFault::Rename) {
            ::unlink(temporary.c_str());
            return "cannot replace " + path + ": simulated fault";
        }
        // Replaces the target in one step: another process opening it finds the old file or the
        // new one. The message names path, the name the caller knows, even when a link led
        // elsewhere.
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            const int code = errno;
            ::unlink(temporary.c_str());
            return describeErrno("cannot replace", path, code);
        }
        // The rename itself reaches the disk with the folder; a failure here loses nothing that
        // the file system would not lose anyway, so it is not reported.
        const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd >= 0) {
            ::fsync(folderFd);
            ::close(folderFd);
        }
        return "";
    } catch (const std::bad_alloc&) {
        return "cannot write " + path + ": out of memory";
    }
}

namespace {

// What a line of the file that parses as `parse` reads holds: the curve or the construction.
bool parsedWell(const ParsedCurve& parsed)
{
    // The two overloads let addLine and replaceLine test either result type, whose pointers have
    // different names.
    return parsed.curve != nullptr;
}

bool parsedWell(const ParsedConstruction& parsed)
{
    return parsed.construction != nullptr;
}

// The definition parsed by `parse`, as a new last line when it reads well; the file as it was
// when not.
template <typename Parsed>
Parsed addLine(CurveFile& file, std::string_view definition, Parsed (*parse)(std::string_view))
{
    Parsed parsed = parse(definition);
    if (!parsedWell(parsed))
        return parsed;
    const std::string lineBreak = usualLineBreak(file);
    // Without a break the old last line would run into the new one: "a" and "b" would be written
    // as "ab". With it the file becomes "a\nb\n".
    if (!file.lines.empty() && file.lines.back().lineBreak.empty())
        file.lines.back().lineBreak = lineBreak;
    file.lines.push_back({std::string(definition), lineBreak, CurveLineKind::Definition, {}});
    return parsed;
}

// The definition parsed by `parse`, in place of line `line` when it reads well; the file as it
// was when not.
template <typename Parsed>
Parsed replaceLine(CurveFile& file, std::size_t line, std::string_view definition,
                   Parsed (*parse)(std::string_view))
{
    if (line >= file.lines.size()) {
        Parsed missing;
        missing.error = {0, "there is no line " + std::to_string(line + 1)};
        return missing;
    }
    Parsed parsed = parse(definition);
    if (!parsedWell(parsed))
        return parsed;
    CurveFileLine& target = file.lines[line];
    // A separate string is built before the assignment, so definition may be a view of this very
    // line's text.
    target.text = std::string(definition);
    target.kind = CurveLineKind::Definition;
    // Clears what a Bad line carried, so that the error agrees with the new kind.
    target.error = {};
    return parsed;
}

}  // namespace

ParsedCurve addDefinition(CurveFile& file, std::string_view definition)
{
    // The parser passed here also settles Parsed, and with it which parsedWell overload is used.
    return addLine(file, definition, &parseCurveOrEquation);
}

ParsedCurve replaceDefinition(CurveFile& file, std::size_t line, std::string_view definition)
{
    return replaceLine(file, line, definition, &parseCurveOrEquation);
}

// Later lines move up by one, so line indices already held in a LoadedCurve, LoadedConstruction or
// CurveFileProblem no longer match beyond this point.
void removeLine(CurveFile& file, std::size_t line)
{
    if (line < file.lines.size())
        file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(line));
}

ParsedConstruction addConstruction(CurveFile& file, std::string_view definition)
{
    return addLine(file, definition, &parseConstruction);
}

ParsedConstruction replaceConstruction(CurveFile& file, std::size_t line,
                                       std::string_view definition)
{
    return replaceLine(file, line, definition, &parseConstruction);
}
