//! How the sources are grouped into compile units. Every source parses the same standard
//! headers, which cost about as much as compiling a small source, so sources share units
//! (each unit `#include`s several sources): one unit per job that cargo grants, filled so that
//! the units cost about the same and none finishes long after the others.

/// A unit whose own code weighs less than this (in milliseconds of compiling, as the build
/// script weighs sources) is not worth a compiler of its own: parsing the headers (about
/// 0.3 s) would cost it more than its code.
pub const MIN_UNIT_WEIGHT: u64 = 300;

/// The number of statements (semicolons) of a source, from which the build script estimates
/// the cost of one it has not measured: unlike its size, this does not count the long tables
/// of data, which cost little to compile.
pub fn weight(text: &str) -> u64 {
    text.bytes().filter(|&b| b == b';').count() as u64
}

/// How many units each group gets, given the jobs and the groups' weights: in proportion to
/// the weights, at least one per group that has sources, no more than it has sources or than
/// `MIN_UNIT_WEIGHT` allows, and no more in all than `jobs` unless every group needs its own.
/// Jobs left over by rounding down go one by one to the group whose units are heaviest.
pub fn units_per_group(jobs: usize, groups: &[(u64, usize)]) -> Vec<usize> {
    let total: u64 = groups.iter().map(|&(weight, _)| weight).sum::<u64>().max(1);
    let most = |&(weight, sources): &(u64, usize)| {
        ((weight / MIN_UNIT_WEIGHT).max(1) as usize).min(sources)
    };
    let mut counts: Vec<usize> = groups
        .iter()
        .map(|group| {
            if group.1 == 0 {
                return 0;
            }
            let share = (jobs as u64 * group.0 / total) as usize;
            share.clamp(1, most(group))
        })
        .collect();
    while counts.iter().sum::<usize>() < jobs {
        let heaviest = (0..groups.len())
            .filter(|&g| counts[g] < most(&groups[g]))
            .max_by_key(|&g| (groups[g].0 / counts[g] as u64, std::cmp::Reverse(g)));
        match heaviest {
            Some(g) => counts[g] += 1,
            None => break,
        }
    }
    counts
}

/// Splits sources (by their weights) into `units` lists of indices, the heaviest source first
/// into the lightest unit, so that the heaviest unit is as light as this simple rule gets.
/// Within a unit the sources keep their order of the input; units come heaviest first, so
/// that the longest compile starts first.
pub fn fill_units(weights: &[u64], units: usize) -> Vec<Vec<usize>> {
    let units = units.clamp(1, weights.len().max(1));
    let mut order: Vec<usize> = (0..weights.len()).collect();
    order.sort_by_key(|&n| std::cmp::Reverse(weights[n]));
    let mut filled: Vec<(u64, Vec<usize>)> = vec![(0, Vec::new()); units];
    for n in order {
        let lightest = (0..units).min_by_key(|&u| filled[u].0).unwrap_or(0);
        filled[lightest].0 += weights[n];
        filled[lightest].1.push(n);
    }
    filled.retain(|(_, members)| !members.is_empty());
    filled.sort_by_key(|(weight, _)| std::cmp::Reverse(*weight));
    filled
        .into_iter()
        .map(|(_, mut members)| {
            members.sort_unstable();
            members
        })
        .collect()
}
