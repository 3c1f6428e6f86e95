// Element bases: copy and assign rules, kinds, ordering, numbers, class-id acceptance and the
// base binding of an element's fields to form fields.
#include <gtest/gtest.h>

#include "model/Kel_BOX0.h"
#include "model/Kel_ELLI.h"
#include "model/Kel_OLLI.h"

namespace {

// A list of form fields, as a form is.
class FieldList : public Kel_OLLI {
 public:
  // The casts of AppendNew() and At() results to Kel_BOX0 in the tests below hold only while the
  // list is filled with the type made here.
  Kel_ELLI* NewElement() override {
    auto* f = new Kel_BOX0();
    f->Clear();
    return f;
  }
};

// Takes its class id from the test, so either side of a class-id match can be chosen freely, and
// counts the AfterBindBox calls so that a test can see how often binding reached the hook.
class RowElement : public Kel_ELE {
 public:
  explicit RowElement(std::int16_t classId) : m_classId(classId) {}
  std::int16_t ClassId() const override { return m_classId; }
  void AfterBindBox(Kel_BOX0*) override { ++afterBind; }
  int afterBind = 0;

 private:
  std::int16_t m_classId;
};

// Every value goes through its setter, so the setters' rules apply here too: a kind above 0xFF
// would lose its high byte.
Kel_ELLI Sample(std::uint8_t flags, std::int32_t number, std::int32_t key, std::int16_t kind) {
  Kel_ELLI e;
  e.SetFlags(flags);
  e.SetNumber(number);
  e.SetSortKey(key);
  e.SetKind(kind);
  return e;
}

TEST(Elements, NewElementState) {
  Kel_ELLI e;
  // A new element starts with bit 0 set, not with empty flags; Reset() returns to this state,
  // while Init() clears the bit as well.
  EXPECT_EQ(e.GetFlags(), 1);
  EXPECT_EQ(e.GetNumber(), 0);
  EXPECT_EQ(e.GetSortKey(), 0);
  EXPECT_EQ(e.GetKind(), 0);
  EXPECT_EQ(e.ClassId(), 500);
  EXPECT_EQ(e.AltClassId(), 0);
}

TEST(Elements, CopyMakesATwinAndAssignKeepsTheNumber) {
  const Kel_ELLI src = Sample(0x31, 7, 9, 0x22);
  struct Case {
    const char* name;
    std::uint8_t ownFlags;
    bool assign;
    bool null;
    bool result;
    std::uint8_t flags;
    std::int32_t number;
    std::int32_t key;
    std::int16_t kind;
  };
  // CopyFrom takes everything, the number included. AssignFrom keeps the target's number 3, and
  // keeps its flags unless they are zero: 0x41 stays, 0x00 becomes 0x31. A null source returns
  // false but still changes the target: key and kind go to 0, and only the assign form keeps the
  // number.
  const Case cases[] = {
      {"copy", 0x01, false, false, true, 0x31, 7, 9, 0x22},
      {"copy null", 0x01, false, true, false, 0x01, 0, 0, 0},
      {"assign keeps flags", 0x41, true, false, true, 0x41, 3, 9, 0x22},
      {"assign takes flags when none", 0x00, true, false, true, 0x31, 3, 9, 0x22},
      {"assign null keeps number", 0x01, true, true, false, 0x01, 3, 0, 0},
  };
  for (const Case& c : cases) {
    // The target's 3, 5 and 4 differ both from the source's values and from zero, so a kept, a
    // taken and a cleared value can be told apart.
    Kel_ELLI e = Sample(c.ownFlags, 3, 5, 4);
    const bool r =
        c.assign ? e.AssignFrom(c.null ? nullptr : &src) : e.CopyFrom(c.null ? nullptr : &src);
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(e.GetFlags(), c.flags) << c.name;
    EXPECT_EQ(e.GetNumber(), c.number) << c.name;
    EXPECT_EQ(e.GetSortKey(), c.key) << c.name;
    EXPECT_EQ(e.GetKind(), c.kind) << c.name;
  }
}

TEST(Elements, KindKeepsTheLowByte) {
  Kel_ELLI e;
  e.SetKind(0x1234);
  EXPECT_EQ(e.GetKind(), 0x34);
}

TEST(Elements, ResetInitAndRenumber) {
  Kel_ELLI e = Sample(0xF0, 8, 4, 2);
  // The first argument is added to the number, 8 + 5 = 13. This has to be checked before Reset(),
  // which sets the number back to 0.
  e.Renumber(5, 0);
  EXPECT_EQ(e.GetNumber(), 13);
  e.Reset();
  EXPECT_EQ(e.GetFlags(), 0x01);
  EXPECT_EQ(e.GetNumber(), 0);
  EXPECT_EQ(e.GetSortKey(), 0);
  e.Init();
  EXPECT_EQ(e.GetFlags(), 0);
}

TEST(Elements, EqualSortKeysSortAfter) {
  const Kel_ELLI a = Sample(1, 1, 5, 0);
  const Kel_ELLI b = Sample(1, 2, 5, 0);
  const Kel_ELLI c = Sample(1, 3, -2, 0);
  // Equal keys count as after, so the test is "not less" rather than "greater". It is therefore no
  // strict ordering of the kind std::sort needs. Keys compare as signed values, which puts -2
  // before 5.
  EXPECT_TRUE(a.SortsAfter(&b));
  EXPECT_TRUE(a.SortsAfter(&c));
  EXPECT_FALSE(c.SortsAfter(&a));
  EXPECT_FALSE(a.SortsAfter(nullptr));
}

TEST(Elements, HasNumber) {
  struct Case {
    std::int32_t own;
    bool marked;
    std::int32_t asked;
    bool has;
  };
  // A match needs a positive number and an unmarked element. Asking for 0 or -1 fails even when
  // the element holds just that number, and marking hides an otherwise equal 4.
  for (const Case& c : {Case{0, false, 0, false}, Case{4, false, 4, true}, Case{4, true, 4, false},
                        Case{4, false, 5, false}, Case{-1, false, -1, false}}) {
    Kel_ELLI e;
    e.SetNumber(c.own);
    if (c.marked) {
      e.SetMarked();
    }
    EXPECT_EQ(e.HasNumber(c.asked), c.has) << c.own << " " << c.marked << " " << c.asked;
  }
}

TEST(Elements, FlagBits) {
  Kel_ELLI e;
  e.SetFlags(0);
  e.SetSelected();
  e.MarkUnresolved();
  e.SetLocked();
  // The three setters add their bits without disturbing each other: 0x80 + 0x20 + 0x10 = 0xB0,
  // that is bits 7, 5 and 4.
  EXPECT_EQ(e.GetFlags(), 0xB0);
  EXPECT_TRUE(e.TestFlag(4));
  EXPECT_TRUE(e.TestFlag(7));
  EXPECT_FALSE(e.TestFlag(6));
  EXPECT_FALSE(e.TestFlag(0));
  // An index past the byte gives false and is not pulled back to bit 7, which is set here.
  EXPECT_FALSE(e.TestFlag(40));
  e.SetFlags(1);
  // Only bit 0 is set now, and a negative index still answers true, whereas index 0 was false with
  // 0xB0.
  EXPECT_TRUE(e.TestFlag(-3));
}

TEST(Elements, ClassIdAcceptance) {
  struct Case {
    std::int16_t element;
    std::int16_t field;
    bool accepted;
  };
  // Ids match when they are equal, when the field asks for 0 or -1, or when the element's own id
  // is 0. Only two different real ids, 500 against 541, are refused.
  for (const Case& c : {Case{500, 541, false}, Case{500, 0, true}, Case{500, -1, true},
                        Case{500, 500, true}, Case{0, 541, true}, Case{541, 541, true}}) {
    RowElement e(c.element);
    EXPECT_EQ(e.AcceptsClassId(c.field), c.accepted) << c.element << " " << c.field;
    Kel_BOX0 field;
    field.Format().classId = c.field;
    // The field id is the same in each row and binds in the accepted ones, so a refusal comes from
    // the class id alone, and it must leave the field unbound.
    EXPECT_EQ(e.BindBox(&field, Kel_ELE::kFieldNumber), c.accepted);
    EXPECT_EQ(field.IsBound(), c.accepted);
  }
}

TEST(Elements, BaseBindingById) {
  RowElement e(500);
  e.SetNumber(12);
  e.SetSortKey(34);
  e.SetKind(5);
  struct Case {
    std::int16_t id;
    bool bound;
    std::uint8_t dataType;
    std::int32_t value;
  };
  // Id 9 binds the element as a whole, 10 its flags (1 from construction), 11 the kind, 12 the
  // number and 13 the sort key. Id 14 lies past the base's fields and leaves the data type at
  // none.
  const Case cases[] = {
      {9, true, Kel_BOX0::kDataElement, 0}, {10, true, Kel_BOX0::kDataByte, 1},
      {11, true, Kel_BOX0::kDataShort, 5},  {12, true, Kel_BOX0::kDataLong, 12},
      {13, true, Kel_BOX0::kDataLong, 34},  {14, false, Kel_BOX0::kDataNone, 0},
  };
  for (const Case& c : cases) {
    Kel_BOX0 field;
    EXPECT_EQ(e.BindBox(&field, c.id), c.bound) << c.id;
    EXPECT_EQ(field.DataType(), c.dataType) << c.id;
    std::int32_t v = 0;
    // A field bound to a whole element is left out of the integer check, as is one that was not
    // bound.
    if (c.dataType != Kel_BOX0::kDataElement && c.bound) {
      ASSERT_TRUE(field.GetInt(v));
      EXPECT_EQ(v, c.value) << c.id;
    }
  }
  Kel_BOX0 byOwnId;
  byOwnId.SetFieldId(12);
  // Id 0 stands for the field's own id, here 12. The field then works on the element's number
  // itself, so SetInt(77) shows up in GetNumber().
  EXPECT_TRUE(e.BindBox(&byOwnId, 0));
  ASSERT_TRUE(byOwnId.SetInt(77));
  EXPECT_EQ(e.GetNumber(), 77);
  EXPECT_FALSE(e.BindBox(nullptr, 12));
}

TEST(Elements, BindMaskBindsEveryField) {
  FieldList form;
  for (std::int16_t id : {12, 13, 99}) {
    auto* f = static_cast<Kel_BOX0*>(form.AppendNew());
    f->SetFieldId(id);
  }
  RowElement e(500);
  // The result counts the fields visited, not those bound: id 99 stays unbound, yet both the
  // result and the hook count are 3.
  EXPECT_EQ(e.BindMaskDefault(&form), 3);
  EXPECT_EQ(e.afterBind, 3);
  EXPECT_TRUE(static_cast<Kel_BOX0*>(form.At(0))->IsBound());
  EXPECT_TRUE(static_cast<Kel_BOX0*>(form.At(1))->IsBound());
  EXPECT_FALSE(static_cast<Kel_BOX0*>(form.At(2))->IsBound());
}

TEST(Elements, BindIntoBoxAppendsAFieldShowingTheElement) {
  FieldList form;
  RowElement e(500);
  std::int16_t column = 4;
  std::int16_t row = 6;
  EXPECT_EQ(e.AddBox(column, row, &form, 0, 2), 0);
  ASSERT_EQ(form.Count(), 1);
  auto* f = static_cast<Kel_BOX0*>(form.At(0));
  EXPECT_EQ(f->DisplayType(), Kel_BOX0::kShowElement);
  EXPECT_EQ(f->DataType(), Kel_BOX0::kDataElement);
  // The field points at the element itself, not at a copy, and the last argument of AddBox, 2,
  // arrives as its graphic kind.
  EXPECT_EQ(f->Bound(), &e);
  EXPECT_EQ(f->Format().column, 4);
  EXPECT_EQ(f->Format().row, 6);
  EXPECT_EQ(f->Format().graphicKind, 2);
  EXPECT_FALSE(e.BindIntoBox(1, 1, nullptr, 0));
}

}  // namespace
