#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel {

struct AppState;

inline constexpr std::string_view sign_out_notice = "Sign out and back in to see all changes.";

// {data folder}\packs: one folder of copied cursor files per applied pack.
std::string packs_copy_folder(const std::string& data_folder);

// Turns the user's pointer into the pack: the optional notice, or the error text.
std::expected<std::optional<std::string>, std::string>
apply_pack(AppState& state, std::string_view id, std::uint32_t requested_size);

} // namespace tamsel
