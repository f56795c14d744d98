#pragma once

#include <map>

// Disjoint sets over arbitrary int keys (union by size, no path compression).
// find, doUnion and getSize throw std::out_of_range for a key without a set and
// leave the structure unchanged.
class TrelUnionFind
{
public:
    struct Node
    {
        int size = 1;           // kept up to date on roots only
        Node *parent = nullptr; // a root points to itself
        int value = 0;
    };

    TrelUnionFind() = default;
    ~TrelUnionFind();
    TrelUnionFind(const TrelUnionFind &) = delete;
    TrelUnionFind &operator=(const TrelUnionFind &) = delete;

    void clear();
    void makeSet(int key);
    int find(int key) const;
    void doUnion(int a, int b);
    int getSize(int key) const;

    // Copy of the key-to-node map; the nodes stay owned by this structure.
    std::map<int, Node *> getIdToElement() const;

private:
    Node *root(int key) const;

    std::map<int, Node *> nodes;
};
