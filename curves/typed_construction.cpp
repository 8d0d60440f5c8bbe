/*
 * Turns one typed line into formula trees, then ties them to a curve and a scene so that points
 * can be computed from them. Parsing checks the characters, cuts the line into items, reads the
 * constants and then the formulas, and hands on an immutable construction that lists the inputs it
 * reads and the names it leaves open. Binding looks those names up among the curve's constants,
 * picks how many derivatives are needed and builds an arc length table only when s is read. The
 * resulting evaluator is what the sampling check and the line lookup work on.
 */
#include "curves/typed_construction.h"

#include <algorithm>
#include <optional>

#include "curves/formula_scanner.h"
#include "curves/item_reader.h"
#include "curves/quoted_text.h"

namespace {

using Constants = std::map<std::string, double, std::less<>>;

// Ends both the parser's message for a bad name in a formula and bindConstruction's message for an
// unknown one. It spells out kConstructionVocabulary by hand, so a change to that list has to be
// repeated here.
constexpr char kVocabularyHint[] =
    "t, px, py, dpx, dpy, tx, ty, nx, ny, kappa, s, qx, qy, k, d, pi, e, a constant of the "
    "construction or one of the curve's";
constexpr char kConstantHint[] = "pi, e or a constant defined before it (such as c = 2)";

// The formula items, in the order of TypedConstruction::formulas.
constexpr std::string_view kFormulaHeads[] = {"x", "y", "dx", "dy"};

// Offsets count bytes from the start of the whole line, not of the item, so a fault in a value can
// be turned into a column directly. The value is the half-open range [valueBegin, valueEnd), empty
// when nothing follows the "=".
struct Item {
    std::string head;
    std::size_t headAt = 0;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

bool isVocabulary(std::string_view name)
{
    return std::find(std::begin(kConstructionVocabulary), std::end(kConstructionVocabulary),
                     name) != std::end(kConstructionVocabulary);
}

// The index is also the slot in TypedConstruction::formulas; -1 means the head is not a formula.
int formulaIndex(std::string_view head)
{
    for (int i = 0; i < 4; ++i) {
        if (head == kFormulaHeads[i])
            return i;
    }
    return -1;
}

// A head that is neither one of these nor a formula is taken as the name of a constant, so a new
// text item must be added here or it would be parsed as an expression.
bool isTextHead(std::string_view head)
{
    return head == "name" || head == "description" || head == "colour" || head == "color";
}

// Walks the whole tree and sets one bit for each vocabulary input. Indices from
// kConstructionInputCount up are the curve's constants and get no bit. For example, px + 2 * qy
// reads inputs 1 and 12 and gives 0x1002.
void markReads(const ExprNode& node, std::uint32_t& reads)
{
    if (node.kind == ExprKind::Variable && node.input < kConstructionInputCount)
        reads |= 1u << node.input;
    for (const ExprNode& operand : node.operands)
        markReads(operand, reads);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the line; faults are thrown as SyntaxError, and of those found the one furthest left is
// reported, as for curve definitions.
class ConstructionReader {
public:
    explicit ConstructionReader(std::string_view text)
        : text_(text)
    {}

    // The one place where exceptions become a result: on a fault, `construction` stays null and
    // the byte position is converted to a column.
    ParsedConstruction parse()
    {
        ParsedConstruction result;
        try {
            result.construction = read();
        } catch (const SyntaxError& e) {
            result.error = {columnOf(text_, e.position), e.message};
        } catch (const std::bad_alloc&) {
            result.error = {1, "out of memory"};
        }
        return result;
    }

private:
    [[noreturn]] static void fail(std::size_t at, std::string message)
    {
        throw SyntaxError{at, std::move(message)};
    }

    // Runs a step and keeps its fault instead of stopping, because items are not read from left to
    // right: constants come before formulas. In "x = t +; c = )" the fault in c is found first,
    // then replaced by the one in x, which lies further left. On equal positions the earlier find
    // stays.
    template <typename Step> void attempt(Step&& step)
    {
        try {
            step();
        } catch (const SyntaxError& fault) {
            if (!firstFault_ || fault.position < firstFault_->position)
                firstFault_ = fault;
        }
    }

    std::shared_ptr<const TypedConstruction> read()
    {
        // Runs outside attempt, so a bad character or an overlong line ends the reading before any
        // item is looked at.
        checkCharacters();
        readHeads();
        auto made = std::make_shared<TypedConstruction>();
        made->definition = std::string(text_);
        // All constants are known before the first formula is read, so "x = c * t; y = 0; c = 2"
        // is accepted although c is written last.
        readConstants();
        const Item* formulas[4] = {nullptr, nullptr, nullptr, nullptr};
        for (const Item& item : items_) {
            attempt([&] {
                const int f = formulaIndex(item.head);
                if (f >= 0) {
                    // The pointer stays good because items_ no longer grows once readHeads has
                    // returned. It is set before the formula is parsed, so it records that the
                    // item was given, not that it was sound.
                    formulas[f] = &item;
                    made->formulas[f] = readFormula(item, made->freeNames);
                } else if (item.head == "name") {
                    made->name = readText(item, "name", kMaxCurveNameBytes);
                } else if (item.head == "description") {
                    made->description = readText(item, "description", kMaxDescriptionBytes);
                } else if (item.head == "colour" || item.head == "color") {
                    made->colour = readColour(item);
                    made->hasColour = true;
                }
            });
        }
        // Faults in written items go before the checks for missing ones, which can only point at
        // the end of the line.
        if (firstFault_)
            throw *firstFault_;
        if (formulas[0] == nullptr || formulas[1] == nullptr)
            fail(text_.size(), std::string("expected ") +
                                   (formulas[0] == nullptr ? "\"x = ...\"" : "\"y = ...\"") +
                                   ": a construction gives the point x = ...; y = ...");
        // dx and dy come as a pair or not at all, so the test of formulas[2] alone settles the
        // kind further down.
        if ((formulas[2] == nullptr) != (formulas[3] == nullptr))
            fail(text_.size(), std::string("expected ") +
                                   (formulas[2] == nullptr ? "\"dx = ...\"" : "\"dy = ...\"") +
                                   ": an envelope gives the direction of its lines as dx and dy");
        // The evaluator keeps its inputs in fixed arrays of kMaxInputs = 15 + 32 = 47 values and
        // writes every free name into them without a bounds check, so this limit must hold before
        // a construction is handed out.
        if (made->freeNames.size() > static_cast<std::size_t>(ConstructionEvaluator::kMaxFreeNames))
            fail(made->freeNames.back().position,
                 "too many names: a construction reads at most " +
                     std::to_string(ConstructionEvaluator::kMaxFreeNames) +
                     " constants of the curve");
        made->kind = formulas[2] != nullptr ? ConstructionKind::Envelope : ConstructionKind::Point;
        for (const ExprNode& formula : made->formulas)
            markReads(formula, made->reads);
        return made;
    }

    void checkCharacters()
    {
        std::size_t characters = 0;
        for (std::size_t i = 0; i < text_.size(); ++i) {
            const auto c = static_cast<unsigned char>(text_[i]);
            // UTF-8 continuation bytes (10xxxxxx) are not counted, so the limit is in characters:
            // a two-byte letter counts once.
            if ((c & 0xC0) != 0x80 && ++characters > static_cast<std::size_t>(kMaxDefinitionLength))
                fail(i, "the construction is longer than " + std::to_string(kMaxDefinitionLength) +
                            " characters");
            if ((c < 0x20 && c != '\t') || c == 0x7F)
                fail(i, "control character (code " + std::to_string(c) +
                            ") in the construction; a construction is one line of text");
        }
    }

    // Each item's head, and where its value lies.
    void readHeads()
    {
        for (const LineItem& item :
             splitItems(text_, ItemSpaces::Blanks, ItemQuotes::Plain).items) {
            // Blank items are passed over, so a trailing ";" or ";;" does no harm.
            if (!item.blank())
                attempt([&] { readHead(item.textBegin, item.textEnd); });
        }
    }

    // Splits one item at its "=" and stores it only if the head passes all checks. A refused head
    // never reaches items_, so the later passes do not see it.
    void readHead(std::size_t begin, std::size_t end)
    {
        std::size_t pos = begin;
        if (!isNameStart(text_[pos]))
            fail(pos, "expected an item such as \"x = ...\" or \"name = ...\"");
        while (pos < end && isNamePart(text_[pos]))
            ++pos;
        Item item;
        item.head = std::string(text_.substr(begin, pos - begin));
        item.headAt = begin;
        while (pos < end && isSpace(text_[pos]))
            ++pos;
        if (pos >= end || text_[pos] != '=')
            fail(pos, "expected \"=\" after " + quoted(item.head));
        ++pos;
        while (pos < end && isSpace(text_[pos]))
            ++pos;
        item.valueBegin = pos;
        item.valueEnd = end;
        // Compares with the heads accepted so far, so the second of two equal heads is the one
        // reported.
        for (const Item& earlier : items_) {
            if (earlier.head == item.head)
                fail(begin, quoted(item.head) + " is given twice");
        }
        // Only constants can clash with names that already mean something: "k = 2" is refused
        // since k is read from the scene, while "x = t" is a formula and passes.
        const bool constant = formulaIndex(item.head) < 0 && !isTextHead(item.head);
        if (constant && isVocabulary(item.head))
            fail(begin, quoted(item.head) +
                            " is a name the construction reads from the curve and the scene; "
                            "expected another name for a constant");
        if (constant && (item.head == "pi" || item.head == "e" ||
                         (findFunction(item.head) != nullptr && findFunction(item.head)->reserved)))
            fail(begin, quoted(item.head) + " has a meaning of its own; expected another name "
                                            "for a constant");
        items_.push_back(std::move(item));
    }

    // Evaluates the constants in written order, each seeing only those before it. `later` holds
    // the names still to come, which lets the parser tell a constant used too early from an
    // unknown name.
    void readConstants()
    {
        Constants later;
        for (const Item& item : items_) {
            if (formulaIndex(item.head) < 0 && !isTextHead(item.head))
                later.emplace(item.head, 0.0);
        }
        for (const Item& item : items_) {
            if (formulaIndex(item.head) >= 0 || isTextHead(item.head))
                continue;
            // The constant's own name leaves `later` before its expression is parsed and is passed
            // as `defining` instead, so a use of itself is not taken for one of a later constant.
            later.erase(item.head);
            double value = std::numeric_limits<double>::quiet_NaN();
            attempt([&] {
                ExprNames names;
                names.parameters = &constants_;
                names.laterParameters = &later;
                names.defining = item.head;
                names.expectedNames = kConstantHint;
                ExpressionParser parser(text_, item.valueBegin, item.valueEnd, names);
                const ExprNode node = parser.parse();
                parser.expect("", "");
                value = constantValue(node);
                if (!std::isfinite(value))
                    fail(item.valueBegin, "constant " + quoted(item.head) + " is not finite");
            });
            // Stored even after a fault, then as not a number, so that expressions using the name
            // still find it. The line is refused in any case by the recorded fault.
            constants_[item.head] = value;
        }
    }

    // The four formulas share one `freeNames` list, so its order fixes the input numbers of the
    // curve's constants for the whole construction.
    ExprNode readFormula(const Item& item, std::vector<FreeName>& freeNames)
    {
        // Static because the parser is given a pointer to it; the views refer to constants that
        // live as long as the program.
        static const std::vector<std::string_view> vocabulary(std::begin(kConstructionVocabulary),
                                                              std::end(kConstructionVocabulary));
        ExprNames names;
        names.inputs = &vocabulary;
        names.parameters = &constants_;
        names.expectedNames = kVocabularyHint;
        names.freeNames = &freeNames;
        ExpressionParser parser(text_, item.valueBegin, item.valueEnd, names);
        ExprNode node = parser.parse();
        parser.expect("", "");
        foldConstants(node);
        return node;
    }

    // The limit is in bytes, unlike the one on the whole line, so text outside ASCII reaches it
    // with fewer characters.
    std::string readText(const Item& item, const char* what, int maxBytes) const
    {
        const std::string_view value =
            text_.substr(item.valueBegin, item.valueEnd - item.valueBegin);
        if (value.empty())
            fail(item.valueBegin, std::string("the ") + what + " is empty");
        if (value.size() > static_cast<std::size_t>(maxBytes))
            fail(item.valueBegin, std::string("the ") + what +
                                      " is too long: " + std::to_string(value.size()) +
                                      " bytes, at most " + std::to_string(maxBytes));
        return std::string(value);
    }

    std::uint32_t readColour(const Item& item) const
    {
        const std::string_view value =
            text_.substr(item.valueBegin, item.valueEnd - item.valueBegin);
        std::uint32_t colour = 0;
        bool good = value.size() == 7 && value[0] == '#';
        // Shifts in one hex digit at a time: #ff8000 gives 0xFF8000. A bad digit spoils `colour`
        // but also ends the loop, and the value is then never returned.
        for (std::size_t i = 1; good && i < 7; ++i) {
            const int digit = hexDigit(value[i]);
            good = digit >= 0;
            colour = colour << 4 | static_cast<std::uint32_t>(digit);
        }
        if (!good)
            fail(item.valueBegin, "expected a colour as #rrggbb, such as #ff8000");
        return colour;
    }

    std::string_view text_;
    std::vector<Item> items_;
    Constants constants_;
    std::optional<SyntaxError> firstFault_;
};

// 8-point Gauss-Legendre quadrature on [-1, 1]: its nodes' positive halves and their weights.
constexpr double kGaussNodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                   0.9602898564975363};
// Entry i belongs to kGaussNodes[i] and is used for both the node and its mirror image. The four
// add up to 1, so the full rule weighs 2, the length of [-1, 1].
constexpr double kGaussWeights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                     0.1012285362903763};

}  // namespace

ParsedConstruction parseConstruction(std::string_view text)
{
    return ConstructionReader(text).parse();
}

// Keeps a reference to the curve, not a share in it, so the curve must outlive the table. The
// evaluator sees to that by holding both.
ArcLengthTable::ArcLengthTable(const qv_curve_typed& curve)
    : curve_(curve)
    , start_(curve.tMin)
    , end_(curve.rangeEnd())
{
    cell_ = (end_ - start_) / kArcLengthCells;
    startOf_.resize(kArcLengthCells + 1);
    double s = 0.0;
    for (int i = 0; i < kArcLengthCells; ++i) {
        startOf_[i] = s;
        // The last cell ends at end_ itself rather than at a rounded multiple of cell_, so the
        // table covers exactly the range.
        const double piece = integral(start_ + cell_ * i,
                                      i + 1 == kArcLengthCells ? end_ : start_ + cell_ * (i + 1));
        s = std::isfinite(piece) ? s + piece : 0.0;
        // Tracks the largest s at a cell's end, not the final one, because s can fall back to 0
        // after a cell without a finite integral.
        most_ = std::fmax(most_, s);
    }
    startOf_[kArcLengthCells] = s;
}

double ArcLengthTable::speed(double t) const
{
    Dual<double> x(0.0);
    Dual<double> y(0.0);
    std::vector<Dual<double>> workSlots;
    // Seeding t with derivative 1 makes x.d and y.d the derivatives by t.
    curve_.pointAs(Dual<double>(t, 1.0), x, y, workSlots);
    return std::hypot(x.d, y.d);
}

// Maps the nodes from [-1, 1] onto [t0, t1]. With a constant speed of 5 from 2 to 4, half is 1,
// the sum is 10 and the result 10, which is 5 times the length 2.
double ArcLengthTable::integral(double t0, double t1) const
{
    const double half = 0.5 * (t1 - t0);
    const double middle = 0.5 * (t0 + t1);
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        sum += kGaussWeights[i] *
               (speed(middle - half * kGaussNodes[i]) + speed(middle + half * kGaussNodes[i]));
    }
    return sum * half;
}

double ArcLengthTable::at(double t) const
{
    // Written with negations so that a t that is not a number lands here too. The start still
    // gives 0 when the range has no length, where dividing by cell_ would fail.
    if (!(t >= start_ && t <= end_) || !(cell_ > 0.0))
        return t == start_ ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    // At t = end_ the quotient is kArcLengthCells, one past the last cell, hence the clamp.
    const int i = std::min(static_cast<int>((t - start_) / cell_), kArcLengthCells - 1);
    const double piece = integral(start_ + cell_ * i, t);
    return std::isfinite(piece) ? startOf_[i] + piece : std::numeric_limits<double>::quiet_NaN();
}

// Relies on s rising between the ends, so the values at the ends bound it. When that cannot be
// shown, it falls back to everything from 0 to most_, marked as having gaps.
Interval ArcLengthTable::over(const Interval& t) const
{
    const double slack = kArcLengthSlack * (1.0 + most_);
    const Interval whole(-slack, most_ + slack, true);
    const double low = at(t.lo);
    const double high = at(t.hi);
    if (!std::isfinite(low) || !std::isfinite(high) || !(high >= low) || !(cell_ > 0.0))
        return whole;
    // A start again from 0 between the ends breaks the order.
    const int first = static_cast<int>((t.lo - start_) / cell_) + 1;
    const int last = std::min(static_cast<int>((t.hi - start_) / cell_), kArcLengthCells - 1);
    // Comparing the ends alone can miss a restart. With cell starts 0, 5, 0, 7, a stretch from s =
    // 1 in cell 0 to s = 8 in cell 3 looks ordered, yet s drops to 0 on the way; the fall from 5
    // to 0 gives it away.
    for (int i = first; i <= last; ++i) {
        if (startOf_[i] < startOf_[i - 1])
            return whole;
    }
    return Interval(low - slack, high + slack, t.gaps);
}

// Meant for envelopes only, since a point construction has no dx and dy formulas.
void ConstructionEvaluator::lineAt(double t, Point3& base, Point3& direction) const
{
    double in[kMaxInputs];
    inputsAt(t, in);
    base = {evaluateTree(construction_->formulas[0], in),
            evaluateTree(construction_->formulas[1], in), 0.0};
    direction = {evaluateTree(construction_->formulas[2], in),
                 evaluateTree(construction_->formulas[3], in), 0.0};
}

std::shared_ptr<const ConstructionEvaluator>
ConstructionEvaluator::withScene(const ConstructionScene& scene) const
{
    // Copies the evaluator and replaces only the scene. The free values, derivative order and arc
    // length table depend on the curve and the formulas alone, so they stay valid.
    auto moved = std::make_shared<ConstructionEvaluator>(*this);
    moved->scene_ = scene;
    return moved;
}

ConstructionBinding bindConstruction(std::shared_ptr<const TypedConstruction> construction,
                                     std::shared_ptr<const qv_curve_typed> curve,
                                     const ConstructionScene& scene)
{
    ConstructionBinding binding;
    auto evaluator = std::shared_ptr<ConstructionEvaluator>(new ConstructionEvaluator());
    // Values are appended in the order of freeNames, because inputsAt puts freeValues_[i] in slot
    // kConstructionInputCount + i. The first name without a match ends the binding with no
    // evaluator set.
    for (const FreeName& free : construction->freeNames) {
        const auto found =
            std::find_if(curve->constants.begin(), curve->constants.end(),
                         [&](const qv_curve_typed::Constant& c) { return c.name == free.name; });
        if (found == curve->constants.end()) {
            binding.error = {columnOf(construction->definition, free.position),
                             "unknown name " + quoted(free.name) + ": expected " + kVocabularyHint};
            return binding;
        }
        evaluator->freeValues_.push_back(found->value);
    }
    // Curvature needs second derivatives; tangents, normals and dpx, dpy need first ones. A
    // construction reading both kappa and tx gets order 2, which supplies the first derivatives as
    // well.
    if (construction->readsInput(ConstructionInput::Kappa))
        evaluator->order_ = 2;
    else if (construction->reads & ((1u << static_cast<int>(ConstructionInput::Dpx)) |
                                    (1u << static_cast<int>(ConstructionInput::Dpy)) |
                                    (1u << static_cast<int>(ConstructionInput::Tx)) |
                                    (1u << static_cast<int>(ConstructionInput::Ty)) |
                                    (1u << static_cast<int>(ConstructionInput::Nx)) |
                                    (1u << static_cast<int>(ConstructionInput::Ny))))
        evaluator->order_ = 1;
    // Built only on demand, as filling it takes 4096 cells of 8 speeds each, 32768 curve
    // evaluations. It must come before `curve` is moved from below; the evaluator then keeps the
    // same curve alive for it.
    if (construction->readsInput(ConstructionInput::S))
        evaluator->arcLength_ = std::make_shared<const ArcLengthTable>(*curve);
    evaluator->construction_ = std::move(construction);
    evaluator->curve_ = std::move(curve);
    evaluator->scene_ = scene;
    binding.evaluator = std::move(evaluator);
    return binding;
}

// Stops at the first sample with both coordinates finite, so only a construction without a point
// costs the full sweep.
bool hasDefinedPoint(const ConstructionEvaluator& evaluator)
{
    const qv_curve_typed& curve = evaluator.curve();
    const double end = curve.rangeEnd();
    // The sweep's samples, at most kMaxSamples + 1 of them.
    const double step = std::fmax(curve.tStep, (end - curve.tMin) / kMaxSamples);
    for (double t = curve.tMin; t <= end; t += step) {
        double x = 0.0;
        double y = 0.0;
        evaluator.pointAs(t, x, y);
        if (std::isfinite(x) && std::isfinite(y))
            return true;
        // A range of no length can give a step of 0, which would never move t on; its single
        // sample has been tried by now.
        if (!(step > 0.0))
            break;
    }
    return false;
}

std::string noDefinedPointMessage(std::string_view curveName)
{
    return "the construction has no point on " + quoted(curveName) +
           ": at every t of the curve's range a formula is undefined or infinite; expected "
           "formulas with a value somewhere in the range";
}

std::uint32_t paletteColour(std::size_t index)
{
    // Light colours apart in hue, for the dark grey; the light theme darkens each to a shade of
    // its hue at 3:1 on white (render/theme.h).
    static constexpr std::uint32_t kPalette[] = {0x7FFFD4, 0xFF4F9A, 0xB0FF70,
                                                 0xFFD8A0, 0xA0A0FF, 0x80D0FF};
    // Wraps round for any index: 8 gives entry 2, 0xB0FF70.
    return kPalette[index % std::size(kPalette)];
}
