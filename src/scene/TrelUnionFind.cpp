/*
 * Each set is a tree of heap nodes linked by parent pointers. The map owns the nodes and finds
 * them by key, and queries climb to the root, whose value names the set.
 */
#include "TrelUnionFind.h"

TrelUnionFind::~TrelUnionFind()
{
    clear();
}

void TrelUnionFind::clear()
{
    for (auto &entry : nodes)
        delete entry.second;
    nodes.clear();
}

void TrelUnionFind::makeSet(int key)
{
    // A known key keeps its node and its set.
    if (nodes.count(key))
        return;
    Node *node = new Node;
    node->parent = node;
    node->value = key;
    nodes.emplace(key, node);
}

TrelUnionFind::Node *TrelUnionFind::root(int key) const
{
    Node *node = nodes.at(key);
    while (node->parent != node)
        node = node->parent;
    return node;
}

int TrelUnionFind::find(int key) const
{
    return root(key)->value;
}

void TrelUnionFind::doUnion(int a, int b)
{
    Node *rootA = root(a);
    Node *rootB = root(b);
    if (rootA == rootB)
        return;
    // Hanging the smaller tree under the larger keeps climbs logarithmic. On a tie, a's root
    // stays.
    if (rootA->size < rootB->size) {
        rootA->parent = rootB;
        rootB->size += rootA->size;
    } else {
        rootB->parent = rootA;
        rootA->size += rootB->size;
    }
}

int TrelUnionFind::getSize(int key) const
{
    return root(key)->size;
}

std::map<int, TrelUnionFind::Node *> TrelUnionFind::getIdToElement() const
{
    return nodes;
}
