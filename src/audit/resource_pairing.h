// Which resource of one archive is which of another: resources pair by
// type and stored name (the descriptor name for kinds that store none),
// duplicates in their order; what pairs with nothing was added or
// removed. Of the pairs, those that keep their order relative to each
// other (the longest such run) only moved as far as additions and
// removals before them moved them; the others were moved.
#ifndef MORVANE_AUDIT_RESOURCE_PAIRING_H_
#define MORVANE_AUDIT_RESOURCE_PAIRING_H_

#include <cstddef>
#include <string>
#include <vector>

#include "kinds/resource_facts.h"

namespace morvane {

// The name a resource pairs by: the stored name, a script's directory,
// else the descriptor name ("" when it has none).
const std::string& PairingName(const ResourceFacts& facts);

struct ResourcePair {
  size_t a = 0;  // places in the two lists
  size_t b = 0;
  bool moved = false;  // out of the order the other pairs keep
};

struct Pairing {
  std::vector<ResourcePair> pairs;  // in the order of `a`
  std::vector<size_t> removed;      // places in `a` that pair with nothing
  std::vector<size_t> added;        // places in `b` that pair with nothing
};

Pairing PairResources(const std::vector<ResourceFacts>& a, const std::vector<ResourceFacts>& b);

}  // namespace morvane

#endif  // MORVANE_AUDIT_RESOURCE_PAIRING_H_
