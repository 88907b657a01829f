/*
 * Tells the four host key and certificate codes from all other failures.
 */
#include "engineerror.h"

namespace relaycore {

bool EngineError::isTrustFailure() const
{
    return m_code == code::HostKeyUnknown || m_code == code::HostKeyMismatch || m_code == code::CertUntrusted ||
           m_code == code::CertMismatch;
}

} // namespace relaycore
