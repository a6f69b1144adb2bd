//! How the sources are grouped into compile units. Every unit parses the same standard
//! headers and compiles again the inline code its sources share, which costs about as much as
//! a small source, so sources share units (each unit `#include`s several sources): about one
//! unit per job that cargo grants, planned so that, started dearest first, they keep every job
//! busy until about the same time. A unit has one optimisation level, so each level's sources
//! (a group) are cut into units of their own.

/// What a unit costs beyond its sources' own code (headers, shared inline code), as the build
/// script weighs sources: millions of the compiler's instructions. Beyond the sum of what
/// each source adds, g++ 12 spends about 2,000 million in the -O2 unit and 3,800 million in
/// the -Og one.
pub const UNIT_COST: u64 = 2000;

/// The least code worth a unit of its own. Less than `UNIT_COST`: with jobs to spare, more
/// units end sooner though they cost more in all (15 jobs: 7 units built 0.35 s later than
/// 15 smaller ones).
pub const MIN_UNIT_WEIGHT: u64 = 1000;

/// The number of statements (semicolons) of a source, from which the build script estimates
/// the cost of one it has not measured: unlike its size, this does not count the long tables
/// of data, which cost little to compile.
pub fn weight(text: &str) -> u64 {
    text.bytes().filter(|&b| b == b';').count() as u64
}

/// What the sources `members` of a group with `weights` weigh together.
pub fn weight_of(weights: &[u64], members: &[usize]) -> u64 {
    let mut total = 0;
    for &n in members {
        total += weights[n];
    }
    total
}

/// A unit: the index of its group and the indices of some of that group's sources, in order.
pub type Unit = (usize, Vec<usize>);

/// The units for `jobs` jobs, given the weights of each group's sources (a group: the sources
/// of one level). Units come in the order of their groups, and every source is in one unit.
///
/// Two plans are made: every group cut into units of the same weight (`units_per_group`,
/// `fill_units`), which is best when there are many jobs to fill; and lanes of the same
/// weight, which can split a group unevenly, so that with two jobs one lane takes the
/// heavier level's bulk and the other the lighter level and the rest. The one whose units,
/// started dearest first, all end soonest is kept; the first on a tie.
pub fn plan(jobs: usize, groups: &[Vec<u64>]) -> Vec<Unit> {
    let mut sizes: Vec<(u64, usize)> = Vec::new();
    for weights in groups {
        sizes.push((weights.iter().sum(), weights.len()));
    }
    let counts = units_per_group(jobs, &sizes);
    let mut even = Vec::new();
    for (g, weights) in groups.iter().enumerate() {
        for unit in fill_units(weights, counts[g]) {
            if !unit.is_empty() {
                even.push((g, unit));
            }
        }
    }
    let lanes = by_lanes(jobs, groups);
    if finish(jobs, &lanes, groups) < finish(jobs, &even, groups) {
        lanes
    } else {
        even
    }
}

/// When the last of `units` ends on `jobs` jobs, each taking the dearest unit left when it
/// is free, each unit costing its sources and `UNIT_COST`.
pub fn finish(jobs: usize, units: &[Unit], groups: &[Vec<u64>]) -> u64 {
    let mut costs: Vec<u64> = Vec::new();
    for (g, unit) in units {
        costs.push(UNIT_COST + weight_of(&groups[*g], unit));
    }
    sort_by_key(&mut costs, |&cost| std::cmp::Reverse(cost));
    let mut ends = vec![0; jobs.max(1)];
    for cost in costs {
        if let Some(first_free) = ends.iter_mut().min() {
            *first_free += cost;
        }
    }
    ends.into_iter().max().unwrap_or(0)
}

/// How many units each group gets, given the jobs and the groups' weights: in proportion to
/// the weights, at least one per group that has sources, no more than it has sources or than
/// `MIN_UNIT_WEIGHT` allows, and no more in all than `jobs` unless every group needs its own.
/// Jobs left over by rounding down go one by one to the group whose units are heaviest.
pub fn units_per_group(jobs: usize, groups: &[(u64, usize)]) -> Vec<usize> {
    let mut total: u64 = 0;
    for &(weight, _) in groups {
        total += weight;
    }
    let total = total.max(1);
    let most = |&(weight, sources): &(u64, usize)| {
        ((weight / MIN_UNIT_WEIGHT).max(1) as usize).min(sources)
    };
    let mut counts: Vec<usize> = Vec::new();
    for group in groups {
        let share = (jobs as u64 * group.0 / total) as usize;
        counts.push(if group.1 == 0 {
            0
        } else {
            share.clamp(1, most(group))
        });
    }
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
    sort_by_key(&mut order, |&n| std::cmp::Reverse(weights[n]));
    let mut filled: Vec<(u64, Vec<usize>)> = vec![(0, Vec::new()); units];
    for n in order {
        let lightest = (0..units).min_by_key(|&u| filled[u].0).unwrap_or(0);
        filled[lightest].0 += weights[n];
        filled[lightest].1.push(n);
    }
    filled.retain(|(_, members)| !members.is_empty());
    sort_by_key(&mut filled, |(weight, _)| std::cmp::Reverse(*weight));
    let mut units = Vec::new();
    for (_, mut members) in filled {
        sort_by_key(&mut members, |&n| n);
        units.push(members);
    }
    units
}

/// Units cut from lanes, one per job: the sources laid out group after group, within a group
/// the heaviest first, and a lane ended where the next source would take it further past its
/// share than it stops short of it, its share being what is left (each unit's own cost
/// counted) divided by the lanes left. No more lanes than jobs, nor than `MIN_UNIT_WEIGHT` of
/// code in each.
fn by_lanes(jobs: usize, groups: &[Vec<u64>]) -> Vec<Unit> {
    let (mut total, mut used_groups) = (0, 0);
    for weights in groups {
        total += weights.iter().sum::<u64>();
        used_groups += u64::from(!weights.is_empty());
    }
    let lanes = (jobs as u64).min(total / MIN_UNIT_WEIGHT).max(1);
    // A unit opens with every lane and every group but the first.
    let mut left = total + UNIT_COST * (lanes + used_groups.max(1) - 1);
    let mut lanes_left = lanes;
    let mut share = left / lanes_left;
    let mut load = 0;
    let mut units = Vec::new();
    for (g, weights) in groups.iter().enumerate() {
        let mut order: Vec<usize> = (0..weights.len()).collect();
        sort_by_key(&mut order, |&n| std::cmp::Reverse(weights[n]));
        let mut unit: Vec<usize> = Vec::new();
        for n in order {
            let opening = if unit.is_empty() { UNIT_COST } else { 0 };
            let past = (load + opening + weights[n]).saturating_sub(share);
            if lanes_left > 1 && load > 0 && past > share.saturating_sub(load) {
                if !unit.is_empty() {
                    units.push((g, std::mem::take(&mut unit)));
                }
                left = left.saturating_sub(load);
                lanes_left -= 1;
                share = left / lanes_left;
                load = UNIT_COST;
            } else {
                load += opening;
            }
            load += weights[n];
            unit.push(n);
        }
        if !unit.is_empty() {
            units.push((g, unit));
        }
    }
    for (_, unit) in &mut units {
        sort_by_key(unit, |&n| n);
    }
    units
}

/// Sorts `items` by `key`, keeping the order of equal ones: an insertion sort, since the lists
/// here hold a few dozen items at most. The standard library's sorts, instantiated for each
/// list, were a fifth of the build script's code to compile.
pub fn sort_by_key<T, K: Ord>(items: &mut [T], key: impl Fn(&T) -> K) {
    for end in 1..items.len() {
        let mut at = end;
        while at > 0 && key(&items[at - 1]) > key(&items[at]) {
            items.swap(at - 1, at);
            at -= 1;
        }
    }
}
