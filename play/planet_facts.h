// The information panel's lines by stage: the body's name, then figures under
// short labels, each figure nine characters padded on the left.
#pragma once

inline constexpr const char* PlanetFacts[11][9] = {
    {"pluto", "orbital", "period:yr", "      248", "surface", "temp.mean", "       44", "r.m.mass", "  0.00218"},
    {"neptune", "orbital", "period:yr", "      165", "surface", "temp.mean", "       53", "r.m.mass", "   17.147"},
    {"uranus", "orbital", "period:yr", "       84", "surface", "temp.mean", "       53", "r.m.mass", "   14.536"},
    {"saturn", "orbital", "period:yr", "       30", "surface", "temp.mean", "      143", "r.m.mass", "   95.152"},
    {"jupiter", "orbital", "period:yr", "       12", "surface", "temp.mean", "      152", "r.m.mass", "    317.8"},
    {"asteroid", "region of", "the solar", "system", "located", "roughly", "between", "mars and", "jupiter_"},
    {"mars", "orbital", "period:dy", "      687", "surface", "temp.mean", "      210", "r.m.mass", "    0.107"},
    {"earth", "orbital", "period:dy", "      365", "surface", "temp.mean", "      288", "populated", nullptr},
    {"venus", "orbital", "period:dy", "      225", "surface", "temp.mean", "      737", "r.m.mass", "    0.815"},
    {"mercury", "orbital", "period:yr", "     0.24", "surface", "temp.mean", "      440", "r.m.mass", "    0.055"},
    {"sun", "gravity", "    27.94", "absolute", "magnitude", "     4.83", "surface", "temp.mean", "    5,778"},
};
// The Earth's last line is its population, drawn with the small digits.
