#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvane {

// A body's encoding as a byte vector.
template <class Body> std::vector<std::uint8_t> bytesOf(const Body &body) {
    const auto encoded = body.encode();
    return {encoded.begin(), encoded.end()};
}

// Decoding the body's encoding gives the body back.
template <class Body> void expectRoundTrip(const Body &body) {
    const auto encoded = body.encode();
    const std::optional<Body> decoded = Body::decode(encoded);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, body);
}

} // namespace morvane
