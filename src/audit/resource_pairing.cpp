#include "audit/resource_pairing.h"

#include <algorithm>
#include <map>
#include <utility>

namespace morvane {

namespace {

const std::string kNoName;

using PairingKey = std::pair<uint32_t, const std::string*>;

struct KeyLess {
  bool operator()(const PairingKey& x, const PairingKey& y) const {
    if (x.first != y.first) return x.first < y.first;
    return *x.second < *y.second;
  }
};

// Marks as moved every pair outside one longest run whose places in `b`
// rise with those in `a` (patience sorting: n log n).
void MarkMoved(std::vector<ResourcePair>* pairs) {
  std::vector<size_t> tails;  // per run length, the pair ending the best run
  std::vector<long> previous(pairs->size(), -1);
  for (size_t i = 0; i < pairs->size(); ++i) {
    size_t b = (*pairs)[i].b;
    auto at = std::lower_bound(tails.begin(), tails.end(), b, [pairs](size_t pair, size_t value) {
      return (*pairs)[pair].b < value;
    });
    if (at != tails.begin()) previous[i] = static_cast<long>(*(at - 1));
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  for (ResourcePair& pair : *pairs) pair.moved = true;
  for (long i = tails.empty() ? -1 : static_cast<long>(tails.back()); i >= 0; i = previous[i]) {
    (*pairs)[i].moved = false;
  }
}

}  // namespace

const std::string& PairingName(const ResourceFacts& facts) {
  if (facts.stored) return *facts.stored;
  if (facts.kind == KindFacts::kScript) return facts.directory;
  return facts.name ? *facts.name : kNoName;
}

Pairing PairResources(const std::vector<ResourceFacts>& a, const std::vector<ResourceFacts>& b) {
  // The places in `b` of each key, in order; each pairs with the next `a`
  // of its key.
  std::map<PairingKey, std::vector<size_t>, KeyLess> waiting;
  for (size_t i = 0; i < b.size(); ++i) {
    waiting[{b[i].registryIndex, &PairingName(b[i])}].push_back(i);
  }
  std::map<PairingKey, size_t, KeyLess> taken;
  Pairing pairing;
  std::vector<bool> paired(b.size(), false);
  for (size_t i = 0; i < a.size(); ++i) {
    PairingKey key{a[i].registryIndex, &PairingName(a[i])};
    auto found = waiting.find(key);
    size_t& next = taken[key];
    if (found == waiting.end() || next >= found->second.size()) {
      pairing.removed.push_back(i);
      continue;
    }
    size_t j = found->second[next++];
    paired[j] = true;
    pairing.pairs.push_back({i, j, false});
  }
  for (size_t j = 0; j < b.size(); ++j) {
    if (!paired[j]) pairing.added.push_back(j);
  }
  MarkMoved(&pairing.pairs);
  return pairing;
}

}  // namespace morvane
