#include "update/transfer_calls.h"

namespace {

constexpr update::transfer_calls calls{[](QString ca_file, std::chrono::milliseconds time_limit) {
                                         return update::https_fetch(std::move(ca_file), time_limit);
                                       },
                                       &update::download_logic};

}  // namespace

const update::transfer_calls* tridano_transfer_calls() { return &calls; }
