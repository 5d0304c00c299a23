/*
 * Builds the switch grammar for LHA lines from the given commands, with case-insensitive switch
 * names.
 */
#include "command/LhaGrammar.h"

namespace arc {

Grammar LhaGrammar(const std::vector<std::string>& commands) {
  Grammar g;
  g.commands = commands;
  g.ignoreCase = true;
  // '+' is a bare flag, so any text after it leaves the item unmatched by this rule.
  g.switches.push_back({"+", SwitchKind::Flag});
  // Number switches take nothing or an integer with an optional minus directly after the name.
  for (const char* n : {"a", "c", "e", "f", "h", "i", "l", "m", "n", "o", "p", "r", "s", "t", "u", "x", "y",
                        "z", "jc", "jd", "je", "jf", "jh", "ji", "jm", "jn", "jp", "jr", "jss", "jw", "jyc",
                        "jyd", "jyk", "jyn", "jyo", "ga", "gd", "ge", "gf", "gj", "gm", "gn", "go", "gp", "gs",
                        "gu", "gw"})
    g.switches.push_back({n, SwitchKind::Number});
  // Text switches take the rest of the item as it stands, such as the path after -w.
  for (const char* n : {"w", "jo", "job", "jx", "jz", "gr"}) g.switches.push_back({n, SwitchKind::Text});
  return g;
}

}  // namespace arc
