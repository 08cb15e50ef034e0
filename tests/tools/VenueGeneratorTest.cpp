/*
 * Checks that labelType and clustering go into the venue JSON as set, starting from 0 and false,
 * and that they alter no other venue key and no generated file.
 */
#include <gtest/gtest.h>

#include "tools/VenueGenerator.hpp"

namespace wyvo::tools {
namespace {

TEST(VenueGeneratorTest, label_type_and_clustering_are_written_as_set_and_change_nothing_else) {
    VenueSettings plain;
    plain.floors = 2;
    plain.roomsPerFloor = 6;
    const GeneratedVenue before = generateVenue(plain);
    EXPECT_EQ(before.venue["labelType"], 0);
    EXPECT_EQ(before.venue["clustering"], false);

    VenueSettings labelled = plain;
    labelled.labelType = 1;
    labelled.clustering = true;
    const GeneratedVenue after = generateVenue(labelled);
    EXPECT_EQ(after.venue["labelType"], 1);
    EXPECT_EQ(after.venue["clustering"], true);

    // Putting the two keys back to their plain values on a copy and comparing the copy with the
    // plain venue shows that every other key came out unchanged.
    nlohmann::ordered_json rest = after.venue;
    rest["labelType"] = 0;
    rest["clustering"] = false;
    EXPECT_EQ(rest, before.venue);
    EXPECT_EQ(after.files, before.files);
}

}  // namespace
}  // namespace wyvo::tools
