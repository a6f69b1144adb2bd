//! How the sources are grouped into compile units. Every unit parses the same standard
//! headers and compiles again the inline code its sources share, which costs about as much as
//! a small source, so sources share units (each unit `#include`s several sources): about one
//! unit per job that cargo grants, planned so that, started dearest first, they keep every job
//! busy until about the same time. A unit has one optimisation level, so each level's sources
//! (a group) are cut into units of their own.

/// The sources of one optimisation level as the planner weighs them, in the build script's
/// unit of cost (millions of the compiler's instructions).
pub struct Group {
    /// What a unit of this level costs beyond what its sources add: the headers, and the
    /// inline code of theirs that its sources use.
    pub opening: u64,
    /// What each source adds to a unit.
    pub weights: Vec<u64>,
}

impl Group {
    /// What a unit of the sources `members` costs.
    pub fn unit_cost(&self, members: &[usize]) -> u64 {
        self.opening + weight_of(&self.weights, members)
    }
}

/// The least code worth a unit of its own. Less than a unit's opening cost: with jobs to
/// spare, more units end sooner though they cost more in all (15 jobs: 7 units built 0.35 s
/// later than 15 smaller ones).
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

/// The units for `jobs` jobs, given each level's group of sources. Units come in the order of
/// their groups, and every source is in one unit.
///
/// Two plans are made: every group cut into units of the same weight (`units_per_group`,
/// `fill_units`), which is best when there are many jobs to fill; and lanes of the same
/// cost, which can split a group unevenly, so that with two jobs one lane takes the heavier
/// level's bulk and the other the lighter level and the rest. The one whose units, started
/// dearest first, all end soonest is kept; the first on a tie.
pub fn plan(jobs: usize, groups: &[Group]) -> Vec<Unit> {
    let mut sizes: Vec<(u64, usize)> = Vec::new();
    for group in groups {
        sizes.push((group.weights.iter().sum(), group.weights.len()));
    }
    let counts = units_per_group(jobs, &sizes);
    let mut even = Vec::new();
    for (g, group) in groups.iter().enumerate() {
        for unit in fill_units(&group.weights, counts[g]) {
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
/// is free.
pub fn finish(jobs: usize, units: &[Unit], groups: &[Group]) -> u64 {
    let mut costs: Vec<u64> = Vec::new();
    for (g, unit) in units {
        costs.push(groups[*g].unit_cost(unit));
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

/// Units cut from lanes, one per job, each lane filled up to its share of what is left (each
/// unit's opening counted) by taking, the groups in order and within a group the heaviest
/// first, every source that still fits; the last lane takes what is left. A lane holds one
/// unit per group it has sources of. No more lanes than jobs, nor than `MIN_UNIT_WEIGHT` of
/// code in each.
fn by_lanes(jobs: usize, groups: &[Group]) -> Vec<Unit> {
    let (mut total, mut opened, mut dearest) = (0, 0, 0);
    let mut pending: Vec<(usize, usize)> = Vec::new();
    for (g, group) in groups.iter().enumerate() {
        let mut order: Vec<usize> = (0..group.weights.len()).collect();
        sort_by_key(&mut order, |&n| std::cmp::Reverse(group.weights[n]));
        for n in order {
            pending.push((g, n));
        }
        total += group.weights.iter().sum::<u64>();
        if !group.weights.is_empty() {
            opened += group.opening;
            dearest = dearest.max(group.opening);
        }
    }
    let lanes = (jobs as u64).min(total / MIN_UNIT_WEIGHT).max(1);
    // Every lane but the first opens one unit more, counted at the dearest opening.
    let mut left = total + opened + dearest * (lanes - 1);
    let mut units: Vec<Unit> = Vec::new();
    for lanes_left in (1..=lanes).rev() {
        let share = left / lanes_left;
        let (mut load, mut lane, mut rest) = (0, Vec::new(), Vec::new());
        for (g, n) in pending {
            let opening = if lane.iter().any(|&(h, _)| h == g) {
                0
            } else {
                groups[g].opening
            };
            let cost = opening + groups[g].weights[n];
            if lanes_left == 1 || lane.is_empty() || load + cost <= share {
                load += cost;
                lane.push((g, n));
            } else {
                rest.push((g, n));
            }
        }
        pending = rest;
        left = left.saturating_sub(load);
        for g in 0..groups.len() {
            let mut unit: Vec<usize> = Vec::new();
            for &(h, n) in &lane {
                if h == g {
                    unit.push(n);
                }
            }
            if !unit.is_empty() {
                sort_by_key(&mut unit, |&n| n);
                units.push((g, unit));
            }
        }
    }
    sort_by_key(&mut units, |(g, _)| *g);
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
