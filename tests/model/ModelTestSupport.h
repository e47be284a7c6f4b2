// Shorthands for building and examining templates in the model tests.
#pragma once

#include "model/Template.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace modeltest {

// A template whose list l holds one item per entry of links[l], with that entry
// as its childList. Items are sections named "L<l>I<i>", so that tests can tell
// where an item came from after renumbering.
Template FromLinks(const std::vector<std::vector<std::int32_t>>& links);
// The childList values of every list, the inverse of FromLinks.
std::vector<std::vector<std::int32_t>> Links(const Template& tmpl);
// Names of the items of every list.
std::vector<std::vector<std::string>> Names(const Template& tmpl);

// True when every list but 0 is the child list of exactly one item, every child
// list lies above its parent's list and every link is in range: the shape that
// the deletions and the tree rely on.
bool IsWellFormed(const Template& tmpl);

// A sound template built through InsertItem with random shape, random byte
// strings (NUL and every other value) and random flag values.
Template RandomTemplate(std::mt19937& rng, std::size_t operations);

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values);
std::vector<std::uint8_t> SaveBytes(const Template& tmpl);

// A chain of `lists` lists, each holding one section whose child list is the next.
Template Chain(std::size_t lists);

}  // namespace modeltest
