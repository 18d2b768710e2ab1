/*
 * Answers questions about a module type from its number alone, using constant tables and small
 * predicates. Names come from a table indexed by number, with a shorter list of label exceptions
 * searched before it; graph widths are expanded once from ranges into an array; panel sizes come
 * from a switch. The classification functions compare against the constants in operators::types,
 * and makeUniqueName builds on the short label. Nothing here changes after its first
 * initialisation, so the functions need no order of calls.
 */
#include "patch/descriptors/ModuleTypeInfo.h"

#include "patch/descriptors/TypeId.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace operators
{
namespace
{
// Highest valid index of longNames, which therefore has 318 entries. A new type number above 317
// needs this raised together with a new row in the table, because getLongName uses it as its
// bounds check.
constexpr int maxType = 317;

// Indexed by type number; null where a number has no name of its own.
const char* const longNames[maxType + 1] = {
    /* 0 */ "graph",
    /* 1 */ "mono step sequencer",
    /* 2 */ "aux step sequencer",
    /* 3 */ "poly step sequencer",
    /* 4 */ "grid step sequencer",
    /* 5 */ "arpeggiator",
    /* 6 */ "MIDI input",
    /* 7 */ "MIDI output",
    /* 8 */ "CV to audio out",
    /* 9 */ "mixer parameter",
    /* 10 */ "print",
    /* 11 */ "write to MIDI pool",
    /* 12 */ "poll key",
    /* 13 */ "key press",
    /* 14 */ "macro",
    /* 15 */ "data inlet",
    /* 16 */ "data outlet",
    /* 17 */ "MIDI inlet",
    /* 18 */ "MIDI outlet",
    /* 19 */ "checkbox",
    /* 20 */ "fraction",
    /* 21 */ "add",
    /* 22 */ "data delay",
    /* 23 */ "subtract",
    /* 24 */ "multiply",
    /* 25 */ "divide",
    /* 26 */ "minimum",
    /* 27 */ "maximum",
    /* 28 */ "remainder",
    /* 29 */ "MIDI delay",
    /* 30 */ "data switch N to 1",
    /* 31 */ "absolute",
    /* 32 */ "to integer (vector)",
    /* 33 */ "clamp",
    /* 34 */ "crossfade",
    /* 35 */ "pack note",
    /* 36 */ "log",
    /* 37 */ "unary minus",
    /* 38 */ "graph multi-line text",
    /* 39 */ "ln",
    /* 40 */ "metronome",
    /* 41 */ "latch once",
    /* 42 */ "random",
    /* 43 */ "once",
    /* 44 */ "sign",
    /* 45 */ "-1",
    /* 46 */ "slew limiter",
    /* 47 */ "logic NOT",
    /* 48 */ "beat ticks",
    /* 49 */ "Lua script",
    /* 50 */ "template",
    /* 51 */ "boolean destination",
    /* 52 */ "rotary",
    /* 53 */ "toggle button",
    /* 54 */ "MIDI order",
    /* 55 */ "remap",
    /* 56 */ "MIDI force to scale",
    /* 57 */ "get clock",
    /* 58 */ "graph rectangle",
    /* 59 */ "increment in scale",
    /* 60 */ "automation",
    /* 61 */ "sustain",
    /* 62 */ "unpack noteon",
    /* 63 */ "pack noteon",
    /* 64 */ "unpack noteoff",
    /* 65 */ "pack noteoff",
    /* 66 */ "unpack controller",
    /* 67 */ "pack controller",
    /* 68 */ "unpack programchange",
    /* 69 */ "pack programchange",
    /* 70 */ "unpack pitchbend",
    /* 71 */ "pack pitchbend",
    /* 72 */ "unpack channelpressure",
    /* 73 */ "pack channelpressure",
    /* 74 */ "unpack polypressure",
    /* 75 */ "pack polypressure",
    /* 76 */ "unpack sysex",
    /* 77 */ "pack sysex",
    /* 78 */ "pack start",
    /* 79 */ "unpack start",
    /* 80 */ "pack stop",
    /* 81 */ "unpack stop",
    /* 82 */ "pack continue",
    /* 83 */ "unpack continue",
    /* 84 */ "pack clock",
    /* 85 */ "unpack clock",
    /* 86 */ "pack songposition",
    /* 87 */ "unpack songposition",
    /* 88 */ "MIDI beat clock generator",
    /* 89 */ "flush",
    /* 90 */ "numeric table",
    /* 91 */ "active data inlet",
    /* 92 */ "to boolean (scalar)",
    /* 93 */ "to string (scalar)",
    /* 94 */ "pow",
    /* 95 */ "thru data",
    /* 96 */ "thru MIDI",
    /* 97 */ "note priority",
    /* 98 */ "round",
    /* 99 */ "boolean table",
    /* 100 */ "ceiling",
    /* 101 */ "floor",
    /* 102 */ "distinguish notes",
    /* 103 */ "keyboard",
    /* 104 */ nullptr,
    /* 105 */ "LED",
    /* 106 */ "pi",
    /* 107 */ "floor division",
    /* 108 */ "acos",
    /* 109 */ "asin",
    /* 110 */ "atan",
    /* 111 */ "sin",
    /* 112 */ "cos",
    /* 113 */ "tan",
    /* 114 */ "seconds to ticks",
    /* 115 */ "logic AND",
    /* 116 */ "logic NAND",
    /* 117 */ "logic OR",
    /* 118 */ "logic NOR",
    /* 119 */ "logic XOR",
    /* 120 */ "logic XNOR",
    /* 121 */ "<",
    /* 122 */ "<=",
    /* 123 */ "vector ==",
    /* 124 */ "vector !=",
    /* 125 */ ">",
    /* 126 */ ">=",
    /* 127 */ "exp",
    /* 128 */ "reciprocal",
    /* 129 */ "normal distribution",
    /* 130 */ "uniform int distribution",
    /* 131 */ "beta distribution",
    /* 132 */ "Bernoulli distribution",
    /* 133 */ "graph single-line text",
    /* 134 */ nullptr,
    /* 135 */ "latch",
    /* 136 */ "uncouple note",
    /* 137 */ "on play",
    /* 138 */ "on stop",
    /* 139 */ "increment",
    /* 140 */ "decrement",
    /* 141 */ "0",
    /* 142 */ "1",
    /* 143 */ "e",
    /* 144 */ "phi",
    /* 145 */ "scalar ==",
    /* 146 */ "scalar !=",
    /* 147 */ "momentary button",
    /* 148 */ "atan2",
    /* 149 */ "polyphony",
    /* 150 */ "toggle",
    /* 151 */ "hold",
    /* 152 */ "memory",
    /* 153 */ "memory inlet",
    /* 154 */ "memory outlet",
    /* 155 */ "memory store",
    /* 156 */ "memory load",
    /* 157 */ "thru memory",
    /* 158 */ "xy pad",
    /* 159 */ "quantize",
    /* 160 */ "slider",
    /* 161 */ "grid",
    /* 162 */ "fill array",
    /* 163 */ "data force to scale",
    /* 164 */ "set element",
    /* 165 */ "get element",
    /* 166 */ "select element",
    /* 167 */ "join",
    /* 168 */ "delete element",
    /* 169 */ "insert element",
    /* 170 */ "length",
    /* 171 */ "make empty array",
    /* 172 */ "reverse",
    /* 173 */ "shuffle",
    /* 174 */ "to float (vector)",
    /* 175 */ "receive MIDI",
    /* 176 */ "data switch 1 to N",
    /* 177 */ "signal",
    /* 178 */ "data thinner",
    /* 179 */ "data branch",
    /* 180 */ "on setup",
    /* 181 */ "on every tick",
    /* 182 */ "panel rectangle",
    /* 183 */ "assert",
    /* 184 */ "couple note",
    /* 185 */ "panel single-line text",
    /* 186 */ "panel multi-line text",
    /* 187 */ "bitwise AND",
    /* 188 */ "bitwise OR",
    /* 189 */ "bitwise XOR",
    /* 190 */ "bitwise NOT",
    /* 191 */ "bitwise left shift",
    /* 192 */ "bitwise arithmetic right shift",
    /* 193 */ "set bit",
    /* 194 */ "test bit",
    /* 195 */ "bitwise left rotate",
    /* 196 */ "bitwise right rotate",
    /* 197 */ "send data",
    /* 198 */ "dropdown",
    /* 199 */ "to float (scalar)",
    /* 200 */ "receive data",
    /* 201 */ "MIDI switch 1 to N",
    /* 202 */ "MIDI switch N to 1",
    /* 203 */ "numeric value",
    /* 204 */ "to integer (scalar)",
    /* 205 */ "is playing",
    /* 206 */ "is member",
    /* 207 */ "data",
    /* 208 */ "build array",
    /* 209 */ "to string (vector)",
    /* 210 */ "to boolean (vector)",
    /* 211 */ "bitwise logical right shift",
    /* 212 */ "unpack tuple",
    /* 213 */ "undefined",
    /* 214 */ "debug data",
    /* 215 */ "debug MIDI",
    /* 216 */ "pair",
    /* 217 */ "unpair",
    /* 218 */ "slice",
    /* 219 */ nullptr,
    /* 220 */ "join at",
    /* 221 */ "boolean source",
    /* 222 */ "modulo",
    /* 223 */ "bitwise XNOR",
    /* 224 */ "true",
    /* 225 */ "false",
    /* 226 */ "get channel",
    /* 227 */ "set channel",
    /* 228 */ "trigger source",
    /* 229 */ "numeric source",
    /* 230 */ "data order",
    /* 231 */ "get data type",
    /* 232 */ "get MIDI type",
    /* 233 */ "MIDI to tuple",
    /* 234 */ "tuple to MIDI",
    /* 235 */ "get key",
    /* 236 */ "set key",
    /* 237 */ "for",
    /* 238 */ "for each",
    /* 239 */ "MIDI to signal",
    /* 240 */ "MIDI branch",
    /* 241 */ "make empty map",
    /* 242 */ "debug 1",
    /* 243 */ "debug 2",
    /* 244 */ "MIDI thinner",
    /* 245 */ "random list",
    /* 246 */ "normal distribution list",
    /* 247 */ "uniform int distribution list",
    /* 248 */ "beta distribution list",
    /* 249 */ "Bernoulli distribution list",
    /* 250 */ "is undefined",
    /* 251 */ "is not undefined",
    /* 252 */ "push element",
    /* 253 */ "pop element",
    /* 254 */ "unshift element",
    /* 255 */ "shift element",
    /* 256 */ "pack tuple",
    /* 257 */ "send MIDI",
    /* 258 */ "head",
    /* 259 */ "tail",
    /* 260 */ "error",
    /* 261 */ nullptr,
    /* 262 */ nullptr,
    /* 263 */ "type check",
    /* 264 */ "send memory",
    /* 265 */ "receive memory",
    /* 266 */ "8/1 ticks",
    /* 267 */ "7/1 ticks",
    /* 268 */ "6/1 ticks",
    /* 269 */ "5/1 ticks",
    /* 270 */ "4/1 ticks",
    /* 271 */ "3/1 ticks",
    /* 272 */ "2/1 ticks",
    /* 273 */ "1/1 ticks",
    /* 274 */ "1/2 ticks",
    /* 275 */ "1/2t ticks",
    /* 276 */ "1/4 ticks",
    /* 277 */ "1/4t ticks",
    /* 278 */ "1/8 ticks",
    /* 279 */ "1/8t ticks",
    /* 280 */ "1/16 ticks",
    /* 281 */ "1/16t ticks",
    /* 282 */ "1/32 ticks",
    /* 283 */ "1/32t ticks",
    /* 284 */ "1/64 ticks",
    /* 285 */ "1/64t ticks",
    /* 286 */ "numeric destination",
    /* 287 */ "trigger destination",
    /* 288 */ "performance parameter",
    /* 289 */ "reverse head",
    /* 290 */ "reverse tail",
    /* 291 */ "is nth tick",
    /* 292 */ "break",
    /* 293 */ "swinger",
    /* 294 */ "MIDI swinger",
    /* 295 */ "unit-test dummy 8-in 8-out",
    /* 296 */ "arithmetic sequence",
    /* 297 */ "geometric sequence",
    /* 298 */ "MIDI player",
    /* 299 */ "data repeat",
    /* 300 */ "MIDI repeat",
    /* 301 */ "data wait",
    /* 302 */ "MIDI wait",
    /* 303 */ "debug print",
    /* 304 */ "substring",
    /* 305 */ "concat string",
    /* 306 */ "find in string",
    /* 307 */ "string length",
    /* 308 */ "is nth bar",
    /* 309 */ "give note id",
    /* 310 */ "is in scale",
    /* 311 */ "get scale degrees",
    /* 312 */ "get meter",
    /* 313 */ "on meter change",
    /* 314 */ "which",
    /* 315 */ "take elements",
    /* 316 */ "drop elements",
    /* 317 */ "build map",
};

// One exception to the long names: the label that getShortName gives for the type instead.
struct Label
{
    int type;
    const char* text;
};

// An empty text is a real entry, not a gap: type 15 has a row and gets the label "", while type 19
// has no row and falls back to "checkbox". The search is linear and stops at the first match, so a
// type should appear once; the ascending order only helps the reader. Several types may share a
// label, as 123 and 145 do with "==".
const Label shortLabels[] = {
    {1, "mono step seq"},
    {2, "aux step seq"},
    {3, "poly step seq"},
    {4, "grid step seq"},
    {15, ""},
    {16, ""},
    {17, ""},
    {18, ""},
    {21, "+"},
    {23, "-"},
    {24, "x"},
    {25, "/"},
    {30, "switch"},
    {32, "integer"},
    {37, "-n"},
    {54, "order"},
    {91, ""},
    {92, "boolean"},
    {93, "string"},
    {107, "//"},
    {115, "AND"},
    {116, "NAND"},
    {117, "OR"},
    {118, "NOR"},
    {119, "XOR"},
    {120, "XNOR"},
    {123, "=="},
    {124, "!="},
    {128, "1 / n"},
    {145, "=="},
    {146, "!="},
    {153, ""},
    {154, ""},
    {155, "store"},
    {156, "load"},
    {161, "grid"},
    {171, "[ ]"},
    {174, "float"},
    {176, "switch"},
    {179, "branch"},
    {187, "&"},
    {188, "|"},
    {189, "^"},
    {190, "~"},
    {191, "<<"},
    {192, ">>"},
    {193, "set bit"},
    {194, "test bit"},
    {195, "<< (rot)"},
    {196, ">> (rot)"},
    {199, "float"},
    {201, "switch"},
    {202, "switch"},
    {204, "integer"},
    {209, "string"},
    {210, "boolean"},
    {211, ">>>"},
    {223, "="},
    {230, "order"},
    {237, "for"},
    {238, "for each"},
    {240, "branch"},
    {241, "{ }"},
    {293, "swinger"},
    {294, "swinger"},
};

// Used for numbers outside the sized range and for those inside it that no width row mentions,
// such as 9 and 10.
constexpr int defaultGraphWidth = 130;
constexpr int graphHeight = 30;
constexpr int firstSizedType = 1;
// Also fixes the size of the width array. Types 298 to 317 lie beyond it and get the default
// width; giving one of them its own width means raising this first, since makeGraphWidths writes
// without a bounds check.
constexpr int lastSizedType = 297;

using Range = std::pair<int, int>;

// One width and the type ranges that use it. Both ends of a range are included, so a single type
// is written as {5, 5}.
struct WidthRow
{
    int16_t width;
    std::initializer_list<Range> types;
};

// Expands the ranges into one width per type number, so that a lookup is a plain index. The ranges
// do not overlap, so the order of the rows has no effect; if two did overlap, the later row would
// win. Each range must end at lastSizedType or below.
std::array<int16_t, lastSizedType + 1> makeGraphWidths()
{
    // clang-format off
    const WidthRow rows[] = {
        {400, {{1, 4}}},
        {300, {{5, 5}}},
        {230, {{6, 7}}},
        {210, {{40, 40}, {55, 55}}},
        {190, {{42, 42}, {88, 88}, {129, 132}, {185, 186}, {245, 249}}},
        {170, {{8, 8}, {11, 11}, {35, 35}, {51, 51}, {59, 59}, {62, 87}, {221, 221}, {228, 229}, {286, 288}}},
        {160, {{33, 33}, {296, 297}}},
        {150, {{56, 56}, {97, 97}, {163, 163}}},
        {120, {{12, 13}, {57, 57}}},
        {110, {{48, 48}}},
        {90, {{47, 47}, {115, 120}, {187, 196}, {211, 211}, {223, 223}}},
        {80, {{46, 46}}},
        {70, {{15, 18}, {21, 21}, {23, 25}, {36, 37}, {39, 39}, {43, 44}, {91, 91}, {94, 94}, {98, 98},
              {100, 101}, {106, 113}, {127, 128}, {148, 148}, {153, 154}}},
    };
    // clang-format on

    std::array<int16_t, lastSizedType + 1> widths;
    // The array starts uninitialised, so this must come before the rows are applied. It also gives
    // a value to index 0, which no row covers.
    widths.fill((int16_t)defaultGraphWidth);
    // The range {23, 25} in the row of width 70, for example, sets 23, 24 and 25 to 70, while 22
    // is in no row and keeps 130.
    for (const auto& row : rows)
        for (const auto& [first, last] : row.types)
            for (int type = first; type <= last; ++type)
                widths[(size_t)type] = row.width;
    return widths;
}

// Linear search, meant for the handful of constants that the predicates below pass in.
bool isOneOf(int type, std::initializer_list<int> types)
{
    for (int t : types)
        if (t == type)
            return true;
    return false;
}
} // namespace

// The range is tested before the table is indexed, so negative and too large numbers never reach
// it. Numbers inside the range with a null entry, which are 104, 134, 219, 261 and 262, read
// "module" just like unknown ones.
juce::String getLongName(int type)
{
    if (type < 0 || type > maxType || longNames[type] == nullptr)
        return "module";
    return longNames[type];
}

// A row in shortLabels wins even when its text is empty; only a type without a row gets the long
// name. Type 24 gives "x", type 17 gives an empty string, type 22 gives "data delay", and an
// unknown number ends up as "module".
juce::String getShortName(int type)
{
    for (const auto& label : shortLabels)
        if (label.type == type)
            return label.text;
    return getLongName(type);
}

// Type 5 gives 300 by 30 from its row, type 22 gives 130 by 30 from the fill, and types 0 and 300
// give 130 by 30 from the range check without touching the array.
ModuleSize getDefaultGraphSize(int type)
{
    // Built on the first call. The language makes the initialisation of a local static
    // thread-safe, which keeps the function callable from any thread.
    static const auto widths = makeGraphWidths();
    if (type < firstSizedType || type > lastSizedType)
        return {defaultGraphWidth, graphHeight};
    return {widths[(size_t)type], graphHeight};
}

// The cases are the type numbers of longNames. A type that needs no size of its own is simply left
// out and gets the default at the end, as does any unknown number.
ModuleSize getDefaultPanelSize(int type)
{
    switch (type)
    {
    // The macro.
    case 14:
        return {200, 100};
    // The checkbox and the LED, both small squares.
    case 19:
    case 105:
        return {30, 30};
    // The rotary.
    case 52:
        return {70, 70};
    // The numeric table, the xy pad and the grid share one large square.
    case 90:
    case 158:
    case 161:
        return {200, 200};
    // The boolean table has the width of the numeric table but only a fifth of its height.
    case 99:
        return {200, 40};
    // The keyboard.
    case 103:
        return {200, 80};
    // The slider is twice as wide as the default, at the same height.
    case 160:
        return {200, 30};
    // The panel's multi-line text. The single-line one, 185, takes the default size.
    case 186:
        return {100, 100};
    default:
        return {100, 30};
    }
}

// Relies on the step sequencers having the consecutive numbers 1 to 4. The arpeggiator, 5, follows
// directly and is not one of them.
bool isStepSequencer(int type)
{
    return type >= types::monoStepSequencer && type <= types::gridStepSequencer;
}

// The send types are 197, 257 and 264. They are not neighbours, so each has to be listed; a new
// kind of send must be added here.
bool isSend(int type)
{
    return isOneOf(type, {types::sendData, types::sendMidi, types::sendMemory});
}

// The receive counterparts for MIDI, data and memory: 175, 200 and 265.
bool isReceive(int type)
{
    return isOneOf(type, {types::receiveMidi, types::receiveData, types::receiveMemory});
}

// Data has two inlet types, the plain one (15) and the active one (91), so there are four inlets
// against three outlets.
bool isMacroInlet(int type)
{
    return isOneOf(type, {types::dataInlet, types::midiInlet, types::activeDataInlet, types::memoryInlet});
}

bool isMacroOutlet(int type)
{
    return isOneOf(type, {types::dataOutlet, types::midiOutlet, types::memoryOutlet});
}

// True for exactly 15, 16, 17, 18, 91, 153 and 154. These are also the types with an empty row in
// shortLabels, so a new pin type needs both its predicate and a label row.
bool isMacroPin(int type)
{
    return isMacroInlet(type) || isMacroOutlet(type);
}

// Only whether parent is null matters; it is never dereferenced, which is why the forward
// declaration of Operator is enough. A data inlet (15) is refused at the root and accepted under a
// parent, while an add (21) is accepted in both places. An unknown number is no macro pin, so it
// is accepted too: this does not check that the type exists.
bool canPlaceAtLevel(TypeId type, Operator* parent)
{
    return parent != nullptr || !isMacroPin(type);
}

// Uniqueness is by text and not by type: a scalar == (145) made while a vector == (123) is already
// named "==" becomes "== (2)". The set is only read, so a caller making several modules in a row
// has to add each returned name before asking for the next.
juce::String makeUniqueName(int type, const std::set<juce::String>& namesInUse)
{
    const auto label = getShortName(type);
    // The unnumbered label counts as the first, which is why the numbering below starts at 2.
    if (namesInUse.count(label) == 0)
        return label;

    // At most namesInUse.size() candidates can be taken, so this ends.
    for (int number = 2;; ++number)
    {
        // Takes the lowest free number, so gaps are filled again: with "x" and "x (3)" in use, a
        // new multiply becomes "x (2)"; with "x" and "x (2)" in use, it becomes "x (3)".
        auto candidate = label + " (" + juce::String(number) + ")";
        if (namesInUse.count(candidate) == 0)
            return candidate;
    }
}

} // namespace operators
