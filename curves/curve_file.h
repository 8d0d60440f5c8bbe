#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "curves/implicit_curve.h"
#include "curves/typed_construction.h"
#include "curves/typed_curve.h"

// The file of typed curves and equations: plain text, one definition per line, editable by hand. A
// line whose first non-blank character is "#" is a comment; blank lines are kept. A line that does
// not parse stays in the file as it was, with its error, so nothing the user wrote is ever lost: a
// file read and written back is the same file byte for byte, line breaks (LF or CR LF, line by
// line), a missing final line break and a UTF-8 byte order mark included.

enum class CurveLineKind { Blank, Comment, Definition, Bad };

struct CurveFileLine {
    std::string text;       // as written, without its line break
    std::string lineBreak;  // "\n", "\r\n", or "" for a last line without one
    CurveLineKind kind = CurveLineKind::Blank;
    DefinitionError error;  // why a Bad line does not parse
};

struct CurveFile {
    std::vector<CurveFileLine> lines;
    bool byteOrderMark = false;
};

struct CurveFileProblem {
    int line = 0;  // 1-based
    DefinitionError error;

    // "line 3, column 14: unknown function "son"".
    std::string text() const;
};

struct LoadedCurve {
    std::size_t line = 0;  // index into CurveFile::lines
    // A typed curve or an equation (implicit_curve.h). Shared: a scene that shows the curve keeps
    // it alive after the table lets it go.
    std::shared_ptr<qv_curve> curve;
};

struct CurveFileContents {
    CurveFile file;
    std::vector<LoadedCurve> curves;         // one per good definition, in file order
    std::vector<CurveFileProblem> problems;  // one per bad line, in file order
    std::string error;                       // why the file could not be read; then it is empty
};

// Reads the lines of `text` and parses every definition. Never throws.
CurveFileContents parseCurveFile(std::string_view text);

// The file's text: each line followed by its own line break.
std::string formatCurveFile(const CurveFile& file);

// Reads and parses the file at `path`. A file that does not exist reads as an empty file, as
// before the first save; any other failure to read is reported in `error`.
CurveFileContents loadCurveFile(const std::string& path);

// Whether the file at `path` reads exactly as `file` is written (formatCurveFile); false when it
// cannot be read. Reads the text only, parsing nothing.
bool curveFileHolds(const std::string& path, const CurveFile& file);

// Writes the file so that `path` holds either the old text or the new, never a mix: see
// writeFileAtomically. Returns "" on success, else what went wrong. Never throws.
std::string saveCurveFile(const std::string& path, const CurveFile& file);

// Where writeFileAtomically is to fail as if the disk were full or the device lost; for tests.
enum class WriteFault { None, Write, Sync, Rename };

// Writes `contents` to a new file in the folder of `path` (a symbolic link is followed to its
// target), flushes it to the disk and renames it over `path`, keeping an existing file's
// permissions. On any failure the temporary file is removed and `path` is left as it was.
// Returns "" on success, else what went wrong. Never throws.
std::string writeFileAtomically(const std::string& path, std::string_view contents,
                                WriteFault fault = WriteFault::None);

// Appends a definition as a new line if it parses; the file is unchanged if it does not. The
// result holds the curve or the error.
ParsedCurve addDefinition(CurveFile& file, std::string_view definition);

// Replaces line `line` (any kind, a bad one to mend it) by a definition if it parses, keeping the
// line's break; the file is unchanged if it does not, or if there is no such line.
ParsedCurve replaceDefinition(CurveFile& file, std::size_t line, std::string_view definition);

// Removes line `line`, if there is one.
void removeLine(CurveFile& file, std::size_t line);

// The file of constructions (curves/typed_construction.h), kConstructionFileName in the folder of
// the curve file: the same lines under the same rules, each definition a construction.
constexpr std::string_view kConstructionFileName = "constructions.txt";

struct LoadedConstruction {
    std::size_t line = 0;  // index into CurveFile::lines
    std::shared_ptr<const TypedConstruction> construction;
};

struct ConstructionFileContents {
    CurveFile file;
    std::vector<LoadedConstruction> constructions;  // one per good line, in file order
    std::vector<CurveFileProblem> problems;         // one per bad line, in file order
    std::string error;  // why the file could not be read; then it is empty
};

// The path of the file of constructions beside the curve file at `curveFilePath`.
std::string constructionFilePath(const std::string& curveFilePath);

// As parseCurveFile and loadCurveFile, for constructions; saveCurveFile writes the file.
ConstructionFileContents parseConstructionFile(std::string_view text);
ConstructionFileContents loadConstructionFile(const std::string& path);

// As addDefinition and replaceDefinition, for constructions.
ParsedConstruction addConstruction(CurveFile& file, std::string_view definition);
ParsedConstruction replaceConstruction(CurveFile& file, std::size_t line,
                                       std::string_view definition);
