// The one lifetime base of the runtime's objects: reference counts, QueryInterface, and children
// that keep their parent alive while the program holds them.
#include <gtest/gtest.h>

#include "runtime/com/child_object.h"
#include "runtime/com/com_object.h"

namespace {

// The two IIDs differ only in their last eight bytes, so the QueryInterface checks below pass only
// if the whole IID is compared.
const IID kOwnId = {0x1234abcd, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
const IID kOtherId = {0x1234abcd, 0x1111, 0x2222, {8, 7, 6, 5, 4, 3, 2, 1}};

// The objects hold these by reference, so a test can still read the tallies after its objects have
// deleted themselves.
struct Counts {
  int parentsDeleted = 0;
  int childrenDeleted = 0;
};

class IThing : public IUnknown {};

class Parent : public ember::com::ComObject<IThing, &kOwnId> {
 public:
  explicit Parent(Counts& counts) : counts_(counts) {}
  ~Parent() override { ++counts_.parentsDeleted; }
  // Reads the count without AddRef or Release, so checking it never changes it.
  ULONG References() const { return RefCount(); }

 private:
  Counts& counts_;
};

class Child : public ember::com::ChildObject<IThing, Parent> {
 public:
  Child(Parent* parent, Counts& counts, IUnknown* container = nullptr)
      : ChildObject(parent, container), counts_(counts) {}
  ~Child() override { ++counts_.childrenDeleted; }
  using ChildObject::TakeFirstReference;

 private:
  Counts& counts_;
};

TEST(ComObject, TheLastReleaseDeletesAndQueryInterfaceAnswersItsOwnInterfacesOnly) {
  Counts counts;
  Parent* parent = new Parent(counts);  // the caller's first reference
  void* answer = nullptr;
  EXPECT_EQ(parent->QueryInterface(IID_IUnknown, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IThing*>(parent));
  EXPECT_EQ(parent->QueryInterface(kOwnId, &answer), S_OK);
  // Three is the caller's first reference plus one for each successful QueryInterface; the failing
  // call below adds none.
  EXPECT_EQ(parent->References(), 3u);
  // Starts non-null so the next check shows that a refused interface clears the out pointer.
  answer = parent;
  EXPECT_EQ(parent->QueryInterface(kOtherId, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(parent->QueryInterface(kOwnId, nullptr), E_POINTER);
  // These two releases return the references that the two successful queries added.
  EXPECT_EQ(parent->Release(), 2u);
  EXPECT_EQ(parent->Release(), 1u);
  EXPECT_EQ(counts.parentsDeleted, 0);
  EXPECT_EQ(parent->Release(), 0u);
  EXPECT_EQ(counts.parentsDeleted, 1);
}

TEST(ComObject, AChildKeepsItsParentAliveWhileTheProgramHoldsIt) {
  Counts counts;
  Parent* parent = new Parent(counts);
  Child* child = new Child(parent, counts);
  // The first reference on the child puts one reference on the parent, so the parent's count goes
  // from 1 to 2.
  child->TakeFirstReference();
  EXPECT_EQ(parent->References(), 2u);
  EXPECT_EQ(parent->Release(), 1u);  // the program lets the parent go first
  EXPECT_EQ(counts.parentsDeleted, 0);
  child->AddRef();
  EXPECT_EQ(parent->References(), 1u);  // one reference on the parent, however many on the child
  EXPECT_EQ(child->Release(), 1u);
  // The child's last release deletes the child and then drops its parent reference, which was the
  // parent's last.
  EXPECT_EQ(child->Release(), 0u);
  EXPECT_EQ(counts.childrenDeleted, 1);
  EXPECT_EQ(counts.parentsDeleted, 1);
}

TEST(ComObject, ABindingKeepsOnlyTheChildAlive) {
  Counts counts;
  Parent* parent = new Parent(counts);
  Child* child = new Child(parent, counts);
  child->TakeFirstReference();
  // The binding is counted apart from references, so the child survives its last Release but no
  // longer holds the parent.
  child->AddBinding();  // the parent holds it for drawing
  EXPECT_EQ(child->Release(), 0u);
  EXPECT_EQ(counts.childrenDeleted, 0);
  EXPECT_EQ(parent->References(), 1u);  // the child no longer holds the parent
  // With no references left, dropping the binding deletes the child.
  child->ReleaseBinding();
  EXPECT_EQ(counts.childrenDeleted, 1);
  EXPECT_EQ(parent->Release(), 0u);
  EXPECT_EQ(counts.parentsDeleted, 1);
}

TEST(ComObject, APartOfAContainerCountsOnTheContainer) {
  Counts counts;
  Parent* parent = new Parent(counts);
  Parent* container = new Parent(counts);
  // With a container, the part's AddRef and Release go to the container, so 2 is the container's
  // count and the parent stays at 1.
  Child part(parent, counts, container);
  EXPECT_EQ(part.AddRef(), 2u);
  EXPECT_EQ(container->References(), 2u);
  EXPECT_EQ(parent->References(), 1u);
  EXPECT_EQ(part.Release(), 1u);
  EXPECT_EQ(container->Release(), 0u);
  EXPECT_EQ(parent->Release(), 0u);
  EXPECT_EQ(counts.parentsDeleted, 2);
}

}  // namespace
