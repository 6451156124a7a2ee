#pragma once
// Registry items that change nothing: reads go to the real items, and every write and deletion
// is noted in a restore plan instead. The registry steps of a press run once against these give
// the plan of exactly the item paths they then write and delete.

#include "assoc/registry_items.h"
#include "assoc/restore_plan.h"

namespace hemu {

class PlanningRegistry final : public RegistryItems {
 public:
  explicit PlanningRegistry(RegistryItems& reads) : reads_(reads) {}

  // The engine names every item below the classes root; the plan is of that root alone.
  bool write_text(int, const std::string& path, const std::string&) override {
    plan_.add_write(path);
    return true;
  }
  bool write_integer(int, const std::string& path, std::uint32_t) override {
    plan_.add_write(path);
    return true;
  }
  std::string read_text(int root, const std::string& path) override {
    return reads_.read_text(root, path);
  }
  Deletion delete_item(int, const std::string& path) override {
    plan_.add_deletion(path);
    return Deletion::deleted;
  }

  const RestorePlan& plan() const { return plan_; }

 private:
  RegistryItems& reads_;
  RestorePlan plan_;
};

}  // namespace hemu
