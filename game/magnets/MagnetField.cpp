// SPDX-License-Identifier: MIT
#include "game/magnets/MagnetField.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/resources/TypeRegistry.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/StageMagnets.h"

namespace game {

namespace {

// A std::string made once: the tag is longer than the short-string buffer,
// and a temporary per magnet and step would allocate.
const std::string& ReceiverTag() {
    static const std::string tag = "MagnetableObject";
    return tag;
}

// Strengths squared overflow single precision long before they overflow
// double, so the law runs in double and only the final, cut force is
// narrowed for the physics.
glm::dvec3 Unit(const glm::dvec3& v) {
    double length = glm::length(v);
    // Points within MIN_DISTANCE of each other have no usable direction, so the zero vector
    // replaces a division by nearly nothing.
    return length > MagnetField::MIN_DISTANCE ? v / length : glm::dvec3(0.0);
}

// The force on the magnet at `from`: unlike poles pull it towards `to`, like poles push it away.
// With k = 2 before the sign is chosen and `to` lying 3 along x, that is (2, 0, 0) or (-2, 0, 0).
glm::dvec3 PairForce(double permeability, const glm::vec3& from, double strength1, Pole pole1,
                     const glm::vec3& to, double strength2, Pole pole2) {
    glm::dvec3 d = glm::dvec3(to - from);
    double k = permeability * strength1 * strength2 / MagnetField::GILBERT_CONSTANT;
    if (pole1 == pole2)
        k = -k;
    return k * Unit(d);
}

// The world position through the chain of local poses; the same point the
// transform's matrices give, without building a matrix per level.
glm::vec3 WorldPosition(const zv::Transform& transform) {
    glm::vec3 p = transform.localPosition();
    for (const zv::Transform* t = transform.parent(); t; t = t->parent()) {
        // Scale, then rotation, then offset, from the nearest parent outwards. A child at x = 1
        // under an unrotated parent at x = 10 with scale 2 lands at x = 12.
        p = t->localPosition() + t->localRotation() * (t->localScale() * p);
    }
    return p;
}

// A reference that still resolves is not enough: a magnet being destroyed, or on an object being
// destroyed, is left out.
bool IsLive(const zv::Ref<Magnet>& ref) {
    Magnet* magnet = ref.Get();
    return magnet && !magnet->IsDestroying() && !magnet->gameObject().IsDestroying();
}

}  // namespace

glm::vec3 MagnetField::CalculateGilbertForce(const Magnet& magnet1, const Magnet& magnet2) const {
    return glm::vec3(PairForce(Permeability, magnet1.transform().position(), magnet1.MagnetForce,
                               magnet1.MagneticPole, magnet2.transform().position(), magnet2.MagnetForce,
                               magnet2.MagneticPole));
}

void MagnetField::FixedUpdate() {
    const StageMagnets* stage = StageMagnets::Of(gameObject().scene());
    if (!stage || stage->magnets().empty())
        return;
    Solve(stage->magnets(), stage->magnetLength());
}

void MagnetField::Gather(const std::vector<zv::Ref<Magnet>>& magnets, int count) {
    // A negative count becomes 0 before the unsigned cast, which would make it huge; a count
    // beyond the list is cut to its size.
    size_t n = std::min(static_cast<size_t>(std::max(count, 0)), magnets.size());
    entries_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        // Clears what the previous call left. A dead magnet keeps this blank entry, so an index
        // means the same magnet in both lists.
        e = Entry{};
        if (!IsLive(magnets[i]))
            continue;
        Magnet& m = *magnets[i];
        const zv::Transform& t = m.transform();
        e.magnet = &m;
        e.parent = t.parent();
        e.position = WorldPosition(t);
        e.strength = m.MagnetForce;
        e.pole = m.MagneticPole;
        // The flag alone decides: a deactivated object's magnet still acts.
        e.source = m.isMagnetActive && m.MagnetForce >= SOURCE_THRESHOLD;
        zv::Rigidbody* body = m.RigidBody.Get();
        // Receiving is decided apart from being a source: no strength threshold applies, but a
        // live body and the tag are required.
        if (m.isMagnetActive && body && !body->IsDestroying() && m.gameObject().tag == ReceiverTag()) {
            e.receiverBody = body;
        }
    }
}

glm::dvec3 MagnetField::TotalOn(size_t receiver) const {
    const Entry& r = entries_[receiver];
    glm::dvec3 total(0.0);
    int partners = 0;
    for (size_t j = 0; j < entries_.size(); ++j) {
        const Entry& s = entries_[j];
        // Magnets under the same parent do not act on each other; two root magnets, both with a
        // null parent, count as such a pair.
        if (j == receiver || !s.source || s.parent == r.parent)
            continue;
        glm::dvec3 g =
            PairForce(Permeability, r.position, r.strength, r.pole, s.position, s.strength, s.pole);
        ++partners;
        total = (total + g * (r.strength * s.strength)) / static_cast<double>(partners);
    }
    return total;
}

// Cuts the force to MaxForce and keeps its direction: with a limit of 10, (30, 40, 0) has length
// 50 and becomes (6, 8, 0).
bool MagnetField::Limit(const glm::dvec3& total, glm::vec3& out) const {
    glm::dvec3 f = total;
    double length = glm::length(f);
    if (length > MaxForce)
        f = Unit(f) * static_cast<double>(MaxForce);
    out = glm::vec3(f);
    // A NaN total passes the length test untouched and an infinite one becomes NaN in Unit, so
    // both are caught here.
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

void MagnetField::ReportNonFinite(const Entry& entry) {
    if (reportedNonFinite_)
        return;
    reportedNonFinite_ = true;
    zv::Log::Error("MagnetField: the force on \"", entry.magnet->gameObject().name, "\" (strength ",
                   entry.strength, ") is not finite; no force is applied to it while it stays so");
}

void MagnetField::Solve(const std::vector<zv::Ref<Magnet>>& magnets, int count) {
    // All magnets are copied before the first force is applied, so each receiver is solved against
    // the same snapshot.
    Gather(magnets, count);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& r = entries_[i];
        if (!r.receiverBody)
            continue;
        glm::vec3 force;
        if (!Limit(TotalOn(i), force)) {
            ReportNonFinite(r);
            continue;
        }
        r.receiverBody->AddForceAtPosition(force, r.position);
    }
}

// Computes the force Solve would apply to one magnet, without applying it, and refills entries_ on
// the way. A bad index, a magnet that cannot receive and a force that is not finite all give zero.
glm::vec3 MagnetField::ForceOn(const std::vector<zv::Ref<Magnet>>& magnets, int count, int index) {
    Gather(magnets, count);
    if (index < 0 || static_cast<size_t>(index) >= entries_.size() || !entries_[index].receiverBody) {
        return glm::vec3(0.0f);
    }
    glm::vec3 force;
    return Limit(TotalOn(static_cast<size_t>(index)), force) ? force : glm::vec3(0.0f);
}

ZV_REGISTER_TYPE(MagnetField) {
    type.Field("Permeability", &MagnetField::Permeability)
        .Field("MaxForce", &MagnetField::MaxForce)
        .Field("UseScaleForDebugDraw", &MagnetField::UseScaleForDebugDraw);
}

}  // namespace game
