// digestsum's job slots; see Jobs.h.
#include "apps/digestsum/Jobs.h"

#include <utility>

namespace digestsum {

Jobs::Jobs(unsigned slots, Present present) : slots_(slots), present_(std::move(present)) {}

Jobs::~Jobs() {
  Drain();
}

void Jobs::Add(Job job, bool alone) {
  if (alone) Drain();
  if (slots_ <= 1 || alone) return present_(job());
  while (pending_.size() >= slots_) ShowOldest();
  pending_.push_back(std::async(std::launch::async, std::move(job)));
}

void Jobs::AddDone(Show show) {
  if (pending_.empty()) return present_(show);
  std::promise<Show> ready;
  ready.set_value(std::move(show));
  pending_.push_back(ready.get_future());
}

void Jobs::Drain() {
  while (!pending_.empty()) ShowOldest();
}

void Jobs::ShowOldest() {
  const Show show = pending_.front().get();
  pending_.pop_front();
  present_(show);
}

}  // namespace digestsum
