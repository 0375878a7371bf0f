# Reference maximum-likelihood fits with the location at 0, from R's
# fitdistrplus (fitdist, method "mle"), for the location-given fits at 0
# (FitDist with SIMINPUT_METHOD_CML): the gamma, Weibull, lognormal and
# exponential laws on three positive samples shipped in data/: the service
# times, the violent-crime rates, and the theophylline concentrations above
# 0 (the nine zeros dropped; a location of 0 is refused where a value is 0).
# The optimiser is run to a tight relative tolerance, so that the reference's
# log-likelihood is the maximum's to about 1e-12; its estimates, on a flat
# maximum, are good to about 1e-7 only, so the roots of the likelihood
# equations are printed beside them.  Prints one line per fit with 17
# significant digits, copied into tests/fitting/location_given_fits_test.cpp.
#
#   Rscript scripts/location_given_reference.R   (from the source directory)
suppressPackageStartupMessages(library(fitdistrplus))

# The numbers of a data file: lines starting with # and lines that are not a
# number (a column name) are skipped.
readSample <- function(path) {
    lines <- trimws(readLines(path))
    lines <- lines[lines != "" & !startsWith(lines, "#")]
    values <- suppressWarnings(as.numeric(lines))
    values[!is.na(values)]
}

samples <- list(
    service = readSample("data/service_times.txt"),
    violent = readSample("data/statecrime_violent_rate.txt"),
    theophylline = Filter(function(v) v > 0, readSample("data/theoph_concentration.txt"))
)

tight <- list(reltol = 1e-15, maxit = 100000)
fmt <- function(v) formatC(v, digits = 17, format = "g")

# The maximum itself, from the likelihood equations: the gamma shape solves
# ln(a) - digamma(a) = ln(mean x) - mean(ln x) (rate a / mean x), the Weibull
# shape k solves sum x^k ln x / sum x^k - 1/k = mean(ln x) (scale the k-th
# root of mean x^k); the exponential rate is 1 / mean x and the lognormal the
# mean and the root mean square deviation (divisor n) of ln x.
roots <- function(law, x) {
    L <- mean(log(x))
    switch(law,
        gamma = {
            c0 <- log(mean(x)) - L
            a <- uniroot(function(a) log(a) - digamma(a) - c0, c(1e-3, 1e6), tol = 1e-15)$root
            c(shape = a, rate = a / mean(x))
        },
        weibull = {
            k <- uniroot(function(k) sum(x^k * log(x)) / sum(x^k) - 1 / k - L, c(0.05, 50), tol = 1e-15)$root
            c(shape = k, scale = mean(x^k)^(1 / k))
        },
        lnorm = c(meanlog = L, sdlog = sqrt(mean((log(x) - L)^2))),
        exp = c(rate = 1 / mean(x))
    )
}

for (name in names(samples)) {
    x <- samples[[name]]
    for (law in c("gamma", "weibull", "lnorm", "exp")) {
        f <- fitdist(x, law, control = tight)
        r <- roots(law, x)
        cat(sprintf("%s n=%d %s loglik %s fitdist %s root %s\n", name, length(x), law, fmt(f$loglik),
                    paste(names(f$estimate), fmt(unname(f$estimate)), collapse = " "),
                    paste(names(r), fmt(unname(r)), collapse = " ")))
    }
}
