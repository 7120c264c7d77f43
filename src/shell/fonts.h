#pragma once

namespace huji {

// Screens ask for 宋体 by name; on machines without it a Song face of the Noto CJK family stands in.
void installFontSubstitutes();

}  // namespace huji
