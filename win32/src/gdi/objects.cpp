// The handle table behind every GDI object, the stock objects, and object creation and
// deletion.
#include "gdi/objects.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "gdi/font.h"

namespace w32::gdi {

namespace {

// Maps the opaque handles given to the program to shared objects, under one lock for all threads.
// Creation calls build an object and add it; drawing code looks it up and holds a shared pointer,
// so removing a handle does not destroy an object still in use. Stock objects sit in the same
// table but are marked, which keeps them from being removed or counted.
class Table {
 public:
  HGDIOBJ Add(std::shared_ptr<Object> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Handles start well above the small integers that stand for system-colour brushes.
    next_ += 0x10;
    // The first handle is 0x10010. The counter only goes up and removed values are not handed out
    // again, so an old handle does not start to name a newer object.
    objects_.emplace(next_, std::move(object));
    return reinterpret_cast<HGDIOBJ>(next_);
  }

  std::shared_ptr<Object> Find(HGDIOBJ handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == objects_.end() ? nullptr : it->second;
  }

  std::shared_ptr<Object> Remove(HGDIOBJ handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == objects_.end() || it->second->stock) {
      return nullptr;
    }
    // The object is handed to the caller so that its destructor runs after the lock is released; a
    // destructor that calls back into the table would otherwise deadlock.
    std::shared_ptr<Object> object = std::move(it->second);
    objects_.erase(it);
    return object;
  }

  std::size_t Live() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const auto& entry : objects_) {
      n += entry.second->stock ? 0 : 1;
    }
    return n;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects_;
  std::uintptr_t next_ = 0x10000;
};

// Never destroyed, so that GDI calls from other static destructors at exit stay safe.
Table& Objects() {
  static Table* table = new Table;
  return *table;
}

HGDIOBJ AddStock(std::shared_ptr<Object> object) {
  if (!object) {
    return nullptr;
  }
  // Marked before it enters the table, so no thread can find it while it still looks deletable.
  object->stock = true;
  return AddObject(std::move(object));
}

}  // namespace

HGDIOBJ AddObject(std::shared_ptr<Object> object) {
  return Objects().Add(std::move(object));
}
std::shared_ptr<Object> FindObject(HGDIOBJ handle) {
  return Objects().Find(handle);
}
std::shared_ptr<Object> RemoveObject(HGDIOBJ handle) {
  return Objects().Remove(handle);
}
std::size_t LiveObjects() {
  return Objects().Live();
}

const StockSet& Stock() {
  // Built once, on first use. If no face is found, systemFont is null and new DCs start without a
  // font.
  static const StockSet stock = [] {
    StockSet s{};
    s.whiteBrush = AddStock(std::make_shared<Brush>(false, RGB(255, 255, 255)));
    s.blackPen = AddStock(std::make_shared<Pen>(PS_SOLID, 1, RGB(0, 0, 0)));
    // The system font: bold, proportional, 16 pixels high.
    LOGFONTA lf{};
    lf.lfHeight = 16;
    lf.lfWidth = 7;
    lf.lfWeight = FW_BOLD;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "Arial");
    s.systemFont = AddStock(MakeFont(lf));
    return s;
  }();
  return stock;
}

}  // namespace w32::gdi

using namespace w32::gdi;

extern "C" {

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
  if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) {
    return nullptr;
  }
  // A negative width is stored as 0, which the shape code draws one pixel wide.
  return static_cast<HPEN>(
      AddObject(std::make_shared<Pen>(iStyle, cWidth < 0 ? 0 : cWidth, color)));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  return static_cast<HBRUSH>(AddObject(std::make_shared<Brush>(false, color & 0xFFFFFF)));
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf) {
  if (!lplf) {
    return nullptr;
  }
  std::shared_ptr<Font> font = MakeFont(*lplf);
  return font ? static_cast<HFONT>(AddObject(std::move(font))) : nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  std::shared_ptr<Object> object = FindObject(ho);
  // DCs are refused here and go through DeleteDC.
  if (!object || object->kind == Kind::Dc) {
    return FALSE;
  }
  // The table keeps stock objects, yet the call still reports success for them.
  RemoveObject(ho);
  return TRUE;
}

}  // extern "C"
