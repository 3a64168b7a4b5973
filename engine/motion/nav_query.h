#pragma once
// Path queries over a baked navigation mesh: the nearest point of the mesh, the polygons from one
// point to another (A* over the polygons' shared edges), the corners of the shortest way through
// them (the funnel), and a move along the surface that slides along walls instead of leaving the
// mesh. The same code runs in every build. A query allocates nothing once the object is built.
//
// A path's polygons come from an A* over the polygons between their edges' midpoints. On a mesh of
// more than a few hundred polygons, where that search spreads with the square of the path, an A*
// over links (the step from a polygon into a neighbour, at their shared edge's midpoint) goes first:
// steered by distances to landmarks measured over the links when the object is built, it keeps near
// its path. Its path is kept when it is within half a percent of a lower bound of the shortest way
// over the ground (from distances to a few corners, also measured when built); else, and when the
// goal cannot be reached, the polygon search's is.
#include <optional>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/motion/nav_mesh.h"

namespace engine {

// A point on the mesh and the polygon it lies in.
struct NavPoint {
    int poly = -1;
    Vec3 position{0.0f};
};

class NavQuery {
public:
    // The mesh must be one the reader accepted (every index in range).
    explicit NavQuery(NavMesh mesh);

    const NavMesh& mesh() const { return mesh_; }
    int polyCount() const { return static_cast<int>(mesh_.polys.size()); }

    // The point of the mesh nearest to `p` among the polygons that meet the box of half-size
    // `halfExtents` around it, or none. A point above or below a polygon counts as on it when
    // it is no more than the agent's climb away.
    std::optional<NavPoint> nearest(const Vec3& p, const Vec3& halfExtents) const;
    // The point of polygon `poly` nearest to `p`, at the mesh's height there.
    Vec3 closestPointOnPoly(int poly, const Vec3& p) const;
    // The mesh's height in polygon `poly` under the point (x, z) of `p`.
    float height(int poly, const Vec3& p) const;
    // Whether (x, z) of `p` lies inside polygon `poly`, seen from above.
    bool contains(int poly, const Vec3& p) const;

    // The polygons from `from` to `to`, both included, into `polys`. When `to` cannot be reached
    // they end at the reached polygon nearest to it. False when `from` is not on the mesh.
    bool findPolys(const NavPoint& from, const NavPoint& to, std::vector<int>& polys) const;
    // How many nodes (links, then polygons) the last findPolys closed (for the bench: a search should
    // stay near its path).
    int lastSearchVisits() const { return visits_; }
    // The corners of the shortest way from `from` to `to` through `polys` (which start with the
    // polygon of `from`), both ends included, each at the mesh's height.
    void straightPath(const Vec3& from, const Vec3& to, std::span<const int> polys,
                      std::vector<Vec3>& corners) const;
    // Both of the above: the corners of a path from `from` to `to` (to the reachable point nearest to
    // `to` when it cannot be reached). False when `from` is not on the mesh.
    bool findPath(const NavPoint& from, const NavPoint& to, std::vector<Vec3>& corners) const;

    // Moves from `from` towards `target` over the surface: the result is `target` when the way is
    // open, else the point where a wall stops the move. Its height is the mesh's.
    NavPoint moveAlongSurface(const NavPoint& from, const Vec3& target) const;

private:
    struct Bounds {
        float minX, minZ, maxX, maxZ, minY, maxY;
    };
    // A way from polygon `from` into its neighbour `to`, at the midpoint of the edge between them.
    struct Link {
        int from = -1, to = -1;
        Vec3 position{0.0f};
    };
    void buildLinks();
    void measureLandmarks();
    // The ground distance from vertex `corner` (of polygon `startPoly`) to every vertex, into
    // `reached`; false when the mesh is too costly to measure so.
    bool measureGround(int corner, int startPoly, std::vector<double>& reached) const;
    void measureGroundLandmarks();
    // A lower bound of the shortest way over the ground (seen from above) from `from` to `to`.
    double shortestBound(const NavPoint& from, const NavPoint& to) const;
    // The A* over the links; false when `to` was not reached (the polygons are then left as they were).
    bool searchLinks(const NavPoint& from, const NavPoint& to, std::vector<int>& polys) const;
    // The A* over the polygons, which ends at the reached polygon nearest to `to` when it is not reached.
    void searchPolys(const NavPoint& from, const NavPoint& to, std::vector<int>& polys) const;
    void portal(int from, int to, Vec3& left, Vec3& right) const;
    std::uint32_t nextStamp() const;
    void findLonePolys();
    std::optional<NavPoint> onLoneFloor(const Vec3& p, float reachY) const;

    NavMesh mesh_;
    std::vector<Vec3> verts_; // the polygons' corners in world space
    std::vector<Bounds> bounds_;
    // Per polygon: its winding seen from above (1 or -1) when it is convex and no other polygon
    // overlaps it seen from above (no floor over or under it), else 0.
    std::vector<std::int8_t> lone_;
    // A grid over x and z listing the polygons whose bounds meet each cell.
    float gridCell_ = 4.0f;
    float gridX_ = 0.0f, gridZ_ = 0.0f;
    int gridW_ = 1, gridH_ = 1;
    std::vector<int> cellStart_;
    std::vector<int> cellPolys_;

    std::vector<Link> links_;                // by the polygon they leave
    std::vector<int> linkStart_;             // the first link out of each polygon, and one past the last
    std::vector<int> intoStart_, intoLinks_; // the links into each polygon, the same way
    int landmarks_ = 0;
    // For link l and landmark k, at [l * landmarks_ + k]: the distance from the landmark to the link
    // and from the link to the landmark (infinite where there is no way).
    std::vector<float> fromLandmark_, toLandmark_;
    // The other ends of the walls (edges with no neighbour) at each vertex, from wallStart_[v] on.
    std::vector<int> wallStart_, wallEnds_;
    // The shortest distance over the ground from each of a few corners to each vertex, at
    // [v * groundLandmarks_ + k] (infinite where there is no way).
    int groundLandmarks_ = 0;
    std::vector<double> groundDistance_;

    // Work space of the queries, kept so that a query allocates nothing.
    struct Node {
        float cost = 0.0f;
        float total = 0.0f;
        int parent = -1;
        std::uint32_t stamp = 0;
        bool closed = false;
        Vec3 position{0.0f};
    };
    mutable std::vector<Node> nodes_;
    struct LinkNode {
        float cost = 0.0f;
        float total = 0.0f;
        int parent = -1; // the link before, or -1 for the start
        std::uint32_t stamp = 0;
        bool closed = false;
        float left = 0.0f; // the bound of the way on to the goal, worked out when first reached
    };
    mutable std::vector<LinkNode> linkNodes_;
    struct Open {
        float total;
        std::int32_t band;   // the total in whole centimetres
        std::uint32_t order; // how many entries were pushed before it
        int link;
    };
    mutable std::vector<Open> linkOpen_;
    // The landmark terms of the goal in the current search.
    mutable std::vector<float> goalFrom_, goalTo_;
    mutable std::vector<std::pair<float, int>> open_;
    mutable std::vector<std::uint32_t> seen_;
    mutable std::uint32_t stamp_ = 0;
    mutable int visits_ = 0;
    mutable std::vector<int> queue_;
    mutable std::vector<Vec3> portalLeft_, portalRight_;
    mutable std::vector<int> polysScratch_;
    mutable std::vector<Vec3> linkCorners_; // the link search's path, when the last search kept it
    mutable bool linkPath_ = false;
    mutable int lastFloor_ = -1; // the lone polygon onLoneFloor found last
};

} // namespace engine
