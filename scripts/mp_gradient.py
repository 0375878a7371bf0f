"""The gradient of a function of several mpmath numbers by mpmath's numerical
differentiation, one component at a time; shared by the objective reference
scripts."""
import mpmath as mp


def exact_gradient(f, p):
    out = []
    for k in range(len(p)):
        def along(t, k=k):
            q = list(p)
            q[k] = t
            return f(*q)
        out.append(mp.diff(along, p[k]))
    return out
