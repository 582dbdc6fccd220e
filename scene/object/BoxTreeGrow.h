// Growing a face-tree box over another box, bound by bound, as the tree's builds do: the order of
// the boxes a node grows over is that of its chain.
#pragma once

template <class Box> void BoxTreeGrow(Box& box, const Box& other) {
    if (other.min.x < box.min.x) box.min.x = other.min.x;
    if (other.min.y < box.min.y) box.min.y = other.min.y;
    if (other.min.z < box.min.z) box.min.z = other.min.z;
    if (other.max.x > box.max.x) box.max.x = other.max.x;
    if (other.max.y > box.max.y) box.max.y = other.max.y;
    if (other.max.z > box.max.z) box.max.z = other.max.z;
}
