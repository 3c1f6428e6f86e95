// A small check-and-report harness shared by the conformance areas. The same sources build
// against the real Windows headers (run under Wine) and against the project's own layer.
#ifndef SERANTO_CONFORMANCE_HARNESS_H
#define SERANTO_CONFORMANCE_HARNESS_H

#include <sstream>
#include <string>
#include <type_traits>

namespace conf {

// A row's marks: a known difference of Wine from Windows, a known fault of our layer, or both
// (WINE_DIFF("...") | LAYER_FAULT("...")). A marked row is left out where its mark applies
// and reported with the reason.
struct Mark {
  const char* wine = nullptr;
  const char* layer = nullptr;
};
constexpr Mark operator|(Mark a, Mark b) {
  return {a.wine ? a.wine : b.wine, a.layer ? a.layer : b.layer};
}

#define NO_MARK \
  ::conf::Mark {}
#define WINE_DIFF(reason) \
  ::conf::Mark {          \
    reason, nullptr       \
  }
#define LAYER_FAULT(reason) \
  ::conf::Mark {            \
    nullptr, reason         \
  }

bool OnWine();

// One case: failures recorded while it is alive count against it.
class Case {
 public:
  Case(const char* area, const std::string& name, Mark mark = NO_MARK);
  ~Case();
  Case(const Case&) = delete;
  Case& operator=(const Case&) = delete;
  // False when the case's mark keeps it out of this run.
  bool Runs() const { return runs_; }

 private:
  bool runs_;
};

void Fail(const char* file, int line, const std::string& what);

template <typename T>
void Show(std::ostream& out, const T& value) {
  if constexpr (std::is_arithmetic_v<T>) {
    out << +value;
  } else {
    out << value;
  }
}

template <typename A, typename B>
void CheckEqual(const char* file, int line, const char* expr, const A& actual, const B& expected) {
  if (actual == expected) {
    return;
  }
  std::ostringstream out;
  out << expr << ": got ";
  Show(out, actual);
  out << ", want ";
  Show(out, expected);
  Fail(file, line, out.str());
}

// Areas register themselves, so a build includes just the areas whose sources it lists.
struct Area {
  Area(const char* name, void (*run)());
};

}  // namespace conf

#define CONF_CHECK(cond)                       \
  do {                                         \
    if (!(cond))                               \
      ::conf::Fail(__FILE__, __LINE__, #cond); \
  } while (0)
#define CONF_EQ(actual, expected) \
  ::conf::CheckEqual(__FILE__, __LINE__, #actual, (actual), (expected))

#endif
