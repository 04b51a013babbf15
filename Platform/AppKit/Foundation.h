#pragma once
// Foundation stand-in: the data blocks and arrays that the pasteboard and the open and save panels hand
// across, as classes of the class runtime. NSData answers "bytes" and "length"; NSArray answers "count",
// "objectAtIndex:", "indexOfObject:" and "containsObject:"; NSMutableArray adds "addObject:" and
// "removeAllObjects". Arrays retain their objects; strings are equal when their texts are.

#include <cstddef>
#include <vector>

#include "Platform/AppKit/AppKit.h"

// The index indexOfObject: answers for an object the array does not hold.
const NSUInteger NSNotFound = static_cast<NSUInteger>(-1) >> 1;

// A new NSData (retain count 1) holding a copy of length bytes ([[NSData alloc] initWithBytes:length:]).
id NSDataNew(void const* bytes, NSUInteger length);
// A new immutable NSArray (retain count 1) of the objects, each retained.
id NSArrayNew(std::vector<id> const& objects);
// A new empty NSMutableArray (retain count 1) ([[NSMutableArray alloc] initWithCapacity:]).
id NSMutableArrayNew(NSUInteger capacity);
// The objects of an array, in order (empty for nil or another object).
std::vector<id> NSArrayObjects(id array);
