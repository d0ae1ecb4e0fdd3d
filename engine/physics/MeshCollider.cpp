// SPDX-License-Identifier: MIT
#include "engine/physics/MeshCollider.h"

#include <map>
#include <mutex>
#include <sstream>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include "engine/core/FileRead.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

ZV_REGISTER_TYPE(MeshCollider) {
    type.Base<Collider>().Field("mesh", &MeshCollider::mesh);
}

namespace {

// One OBJ file's triangles and Bullet's tree over them, shared by every
// collider that names the file, at any scale.
struct TriangleMeshData {
    btTriangleMesh triangles;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

class ScaledMeshShape : public btScaledBvhTriangleMeshShape {
public:
    ScaledMeshShape(std::shared_ptr<TriangleMeshData> data, const btVector3& scale)
        : btScaledBvhTriangleMeshShape(data->shape.get(), scale), data_(std::move(data)) {}

private:
    std::shared_ptr<TriangleMeshData> data_;
};

// A face corner "7", "7/2", "7//3" or "7/2/3"; negative counts from the end.
bool ParseCorner(const std::string& token, size_t vertexCount, size_t& index) {
    std::string first = token.substr(0, token.find('/'));
    char* end = nullptr;
    long value = std::strtol(first.c_str(), &end, 10);
    if (first.empty() || *end != '\0' || value == 0)
        return false;
    long resolved = value > 0 ? value - 1 : static_cast<long>(vertexCount) + value;
    if (resolved < 0 || resolved >= static_cast<long>(vertexCount))
        return false;
    index = static_cast<size_t>(resolved);
    return true;
}

std::shared_ptr<TriangleMeshData> ReadObj(const std::string& file) {
    std::string text, error;
    if (ReadWholeFile(file, MAX_ASSET_FILE_BYTES, text, error) != FileReadResult::READ) {
        Log::Error("MeshCollider: cannot open ", file, " (", error.empty() ? "there is no such file" : error,
                   ")");
        return nullptr;
    }
    std::istringstream in(text);
    auto data = std::make_shared<TriangleMeshData>();
    std::vector<btVector3> vertices;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            float x, y, z;
            if (!(words >> x >> y >> z)) {
                Log::Error("MeshCollider: ", file, ":", lineNumber, ": a vertex needs three numbers");
                return nullptr;
            }
            vertices.emplace_back(x, y, z);
        } else if (kind == "f") {
            std::vector<size_t> corners;
            std::string token;
            while (words >> token) {
                size_t index = 0;
                if (!ParseCorner(token, vertices.size(), index)) {
                    Log::Error("MeshCollider: ", file, ":", lineNumber, ": bad face corner \"", token, "\"");
                    return nullptr;
                }
                corners.push_back(index);
            }
            if (corners.size() < 3) {
                Log::Error("MeshCollider: ", file, ":", lineNumber, ": a face needs three corners");
                return nullptr;
            }
            for (size_t i = 1; i + 1 < corners.size(); ++i) {
                data->triangles.addTriangle(vertices[corners[0]], vertices[corners[i]],
                                            vertices[corners[i + 1]]);
            }
        }
    }
    if (data->triangles.getNumTriangles() == 0) {
        Log::Error("MeshCollider: ", file, " has no triangles");
        return nullptr;
    }
    data->shape = std::make_unique<btBvhTriangleMeshShape>(&data->triangles, true);
    return data;
}

std::shared_ptr<TriangleMeshData> LoadMesh(const std::string& resourcePath) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<TriangleMeshData>> cache;
    std::string file = Paths::ResourceRoot() + "/" + resourcePath + ".obj";
    std::lock_guard lock(mutex);
    if (auto cached = cache[file].lock())
        return cached;
    auto data = ReadObj(file);
    if (data)
        cache[file] = data;
    return data;
}

}  // namespace

ColliderShapeKey MeshCollider::ShapeKey() const {
    ColliderShapeKey key = Collider::ShapeKey();
    key.kind = 4;
    key.mesh = mesh;
    return key;
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const glm::vec3& scale) const {
    if (mesh.empty()) {
        Log::Error("MeshCollider on \"", gameObject().name, "\" names no mesh");
        return nullptr;
    }
    if (!Resources::IsValidPath(mesh)) {
        Log::Error("MeshCollider on \"", gameObject().name, "\": refused mesh path \"", mesh, "\"");
        return nullptr;
    }
    auto data = LoadMesh(mesh);
    if (!data)
        return nullptr;
    return std::make_unique<ScaledMeshShape>(std::move(data), btVector3(scale.x, scale.y, scale.z));
}

float MeshCollider::Volume(const glm::vec3&) const {
    return 0.0f;
}

}  // namespace zv
